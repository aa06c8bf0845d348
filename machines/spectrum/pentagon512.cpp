#include "machines/spectrum/pentagon512.h"

TPentagon512::TPentagon512() {
  SetFrequency(3584000);
  TactsPerLine = 224;
  FirstScreenLine = 64;
  ScreenStartTact = 14336;
  FirstRomOffset = 0x80000;
  TrDosRomOffset = 0x88000;
  // The TR-DOS page lies just past the two system ROM pages, so the block
  // gets a third ROM page rather than letting the trap map memory outside it.
  SetLayout(32, 0xC000);
  ResetBanks(FirstRomOffset);
}

void TPentagon512::Reset() {
  TZXSpectrum128::Reset();
  ResetBanks(RomOffset);
  LoadRom();
}

void TPentagon512::UpdateHighPage() {
  Banks[3] = RamPage((Port7FFD & 7) | ((Port7FFD >> 6) & 1) << 3 | ((Port7FFD >> 7) & 1) << 4);
  MapBanks();
}
