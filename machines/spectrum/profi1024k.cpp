#include "machines/spectrum/profi1024k.h"

TProfi1024K::TProfi1024K() {
  TrDosSlot = false;
  CharacterSetPage = 3;  // system, disk system, 128 editor, 48 BASIC
  SetLayout(64, 0x10000);
  ResetBanks(RomOffset);
}

void TProfi1024K::Reset() {
  TZXSpectrum128::Reset();
  ResetBanks(RomOffset);
  LoadRom();
}

void TProfi1024K::UpdateHighPage() {
  const int32_t page = RamPage((Port7FFD & 7) | (PortDFFD & 7) << 3);
  if (PortDFFD & 8) {
    Banks[1] = page;
    Banks[3] = 0;
  } else {
    Banks[1] = 0x14000;
    Banks[3] = page;
  }
  MapBanks();
}

void TProfi1024K::ComputeRomPage() {
  Banks[2] = (PortDFFD & 0x40) ? 0x18000 : 0x8000;
  if (PortDFFD & 0x10) {
    Banks[0] = 0;  // RAM page 0
    return;
  }
  Banks[0] = (RomOffset / 0x4000 + ((Port7FFD >> 4) & 1)) * 0x4000;
}

bool TProfi1024K::WriteModelPort(uint16_t port, uint8_t value) {
  if (port != 0xDFFD) return false;
  // Leaving the wide mode shows the page 7FFDh selects again, not the one
  // the wide mode last displayed.
  if ((PortDFFD & 0x80) && !(value & 0x80)) ScreenMode = ScreenFromPorts();
  PortDFFD = value;
  UpdateHighPage();
  return true;
}
