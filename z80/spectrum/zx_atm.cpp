#include "z80/spectrum/zx_atm.h"

TZXATM::TZXATM() {
  SetFrequency(3500000);
  TrDosSlot = false;
  SetLayout(32, 0x10000);
  ResetBanks(RomOffset);
}

void TZXATM::Reset() {
  TZXSpectrum128::Reset();
  ResetBanks(RomOffset);
  LoadRom();
}

// The system ROM comes last in the firmware image; the block's ROM area
// starts with it.
void TZXATM::LoadRom() { ReadRomImage(49152); }

void TZXATM::UpdateHighPage() {
  // Page numbers past the 32 pages wrap around (RamPage keeps the low bits).
  Banks[3] = RamPage((Port7FFD & 7) | (PortFDFD & FdfdPageMask) << 3);
  MapBanks();
}

bool TZXATM::WriteModelPort(uint16_t port, uint8_t value) {
  if (port == 0xFDFD) {
    PortFDFD = value;
    UpdateHighPage();
    return true;
  }
  if ((port & 0xFF00) == 0 && (port & 0x1F) == 0x1E) {
    if (port & 0x80) {
      Banks[0] = RomOffset;
      Banks[1] = 0x14000;
    } else {
      Banks[0] = 0;
      Banks[1] = 0x10000;
    }
    MapBanks();
    WriteULA(value);
    return true;
  }
  return false;
}
