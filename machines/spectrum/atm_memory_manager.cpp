/*
 * Stores the ATM manager's port writes and turns them into four window offsets on request; the
 * writes only record values, and Windows works everything out from Pages, 7FFDh and the layout on
 * each call.
 */
#include "machines/spectrum/atm_memory_manager.h"

#include <cstddef>

void TATMMemoryManager::Reset() {
  SystemValue = 0;
  SystemAddress = 0;
  // An unwritten register shows the last ROM page, as the whole manager
  // does while it is off.
  Pages.fill(0);
}

void TATMMemoryManager::WriteSystemPort(uint16_t port, uint8_t value) {
  SystemValue = value;
  SystemAddress = static_cast<uint8_t>(port >> 8);
}

void TATMMemoryManager::WritePageRegister(uint16_t port, uint8_t value, uint8_t port7ffd) {
  // Port 7FF7h with 7FFDh bit 4 set: 4 + (7FF7h >> 14) = 5.
  Pages[static_cast<size_t>(((port7ffd & 0x10) >> 2) | (port >> 14))] = value;
}

std::array<int32_t, 4> TATMMemoryManager::Windows(const TLayout& layout, uint8_t port7ffd, int32_t high_bits, bool dos) const {
  std::array<int32_t, 4> banks{};
  const int32_t last_rom = layout.RomOffset + (layout.RomPages - 1) * 0x4000;
  if (!Enabled()) {
    banks.fill(last_rom);
    return banks;
  }
  const size_t set = (port7ffd & 0x10) >> 2;
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t reg = Pages[set + i];
    // Register bits 0-5 hold the page inverted: 3Eh gives page 1.
    int32_t page = ~reg & 0x3F;
    if (reg & 0x40) {
      if (reg & 0x80) {
        page = (page & ~7) | (port7ffd & 7);
        if (high_bits >= 0) page = (page & 7) | (high_bits & 7) << 3;
      }
      // The modulo keeps every offset inside the block's RAM pages.
      banks[i] = (page % layout.RamPages) * 0x4000;
    } else {
      if (reg & 0x80) page = (page & ~1) | (dos ? 1 : 0);
      banks[i] = layout.RomOffset + (page % layout.RomPages) * 0x4000;
    }
  }
  return banks;
}
