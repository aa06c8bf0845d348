#pragma once
// The ATM Turbo 2 memory manager: port xx77h (its address lines A8-A15 carry
// control bits, its data the video mode) and eight page registers written
// through ports xxF7h, one per 16 KB window (A14-A15) for each state of
// 7FFDh bit 4. The model asks it for the four windows after every write.
#include <array>
#include <cstdint>

class TATMMemoryManager {
 public:
  // What the windows map: RAM pages in the block from offset 0, the
  // firmware's ROM pages from RomOffset.
  struct TLayout {
    int32_t RamPages;
    int32_t RomOffset;
    int32_t RomPages;
  };

  void Reset();
  void WriteSystemPort(uint16_t port, uint8_t value);
  void WritePageRegister(uint16_t port, uint8_t value, uint8_t port7ffd);
  // Byte offsets of the pages at 0000h, 4000h, 8000h and C000h. A RAM
  // window marked so takes page bits 0-2 from 7FFDh and, when high_bits is
  // not negative, bits 3-5 from it (FDFDh on the 2+); a ROM window marked so
  // takes page bit 0 from the TR-DOS state (dos), pairing 48 BASIC with
  // TR-DOS and the 128 editor with the system page.
  std::array<int32_t, 4> Windows(const TLayout& layout, uint8_t port7ffd, int32_t high_bits, bool dos) const;

  // The manager maps its registers only while A8 of the last system port
  // write was 1; before that every window shows the last ROM page.
  bool Enabled() const { return (SystemAddress & 0x01) != 0; }
  uint8_t VideoMode() const { return SystemValue & 7; }
  // A9 = 0 in the last system port write: the firmware's own mode, in which
  // the manager's ports are decoded whatever runs.
  bool SystemMode() const { return (SystemAddress & 0x02) == 0; }

  uint8_t SystemValue = 0;
  // A8-A15 of the last system port write.
  uint8_t SystemAddress = 0;
  // Index: 4 x (7FFDh bit 4) + window. Bit 7 = 1: low page bits from 7FFDh
  // (RAM) or the TR-DOS state (ROM); bit 6 = 1: RAM, 0: ROM; bits 0-5: the
  // page number inverted.
  std::array<uint8_t, 8> Pages{};
};
