#include "machines/spectrum/zx_spectrum_plus2a.h"

namespace {

// RAM pages at 0000h, 4000h, 8000h, C000h for 1FFDh bits 1-2.
const int32_t SpecialPages[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 5, 6, 3}, {4, 7, 6, 3}};

}  // namespace

TZXSpectrumPlus2A::TZXSpectrumPlus2A() {
  TrDosSlot = false;
  CharacterSetPage = 3;  // editor, disk system, syntax, 48 BASIC
  SetLayout(8, 0x10000);
  ResetBanks(FirstRomOffset);
}

void TZXSpectrumPlus2A::ComputeRomPage() {
  if (Port1FFD & 1) {
    const int32_t* pages = SpecialPages[(Port1FFD >> 1) & 3];
    for (size_t i = 0; i < 4; ++i) Banks[i] = RamPage(pages[i]);
    return;
  }
  // Leaving a special configuration brings back the normal windows.
  Banks[1] = RamPage(5);
  Banks[2] = RamPage(2);
  Banks[3] = RamPage(Port7FFD & 7);
  const int32_t base = (Port1FFD & 4) ? 10 : 8;
  Banks[0] = (base + ((Port7FFD >> 4) & 1)) * 0x4000;
}

bool TZXSpectrumPlus2A::WriteModelPort(uint16_t port, uint8_t value) {
  if (!PagingEnable || port != 0x1FFD) return false;
  Port1FFD = value;
  UpdateRomPage();
  return true;
}
