#include "machines/spectrum/scorpion256.h"

TScorpion256::TScorpion256() {
  TrDosSlot = false;
  SetLayout(16, 0x10000);
  ResetBanks(RomOffset);
}

void TScorpion256::Reset() {
  TZXSpectrum128::Reset();
  ResetBanks(RomOffset);
  LoadRom();
}

void TScorpion256::UpdateHighPage() {
  Banks[3] = RamPage((Port7FFD & 7) | ((Port1FFD >> 4) & 1) << 3);
  MapBanks();
}

// The firmware starts by selecting its service ROM through 1FFDh bit 1;
// without it the machine would restart for ever.
void TScorpion256::ComputeRomPage() {
  if (Port1FFD & 1)
    Banks[0] = RamPage(0);
  else if (Port1FFD & 2)
    Banks[0] = RomOffset + 2 * 0x4000;
  else
    TZXSpectrum128::ComputeRomPage();
}

bool TScorpion256::WriteModelPort(uint16_t port, uint8_t value) {
  if (!PagingEnable || port != 0x1FFD) return false;
  Port1FFD = value;
  UpdateHighPage();
  UpdateRomPage();
  return true;
}
