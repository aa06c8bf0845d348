#pragma once
// The Micro-80's keyboard (the UT-88 copies it): a 7-bit matrix of eight
// scan lines read through an 8255, and a modifier byte on port C with
// Shift, Ctrl and the Latin/Russian mode that Alt toggles on release.
#include <array>
#include <cstdint>

#include "machines/shared/rk_keyboard.h"

class TMicro80Keyboard {
 public:
  static constexpr uint8_t ShiftBit = 0x04, CtrlBit = 0x02, LatinBit = 0x01;

  // Modifier byte: bit 2 Shift, bit 1 Ctrl (0 = down), bit 0 Latin mode.
  uint8_t Modifiers = 0xFF;
  // One byte per scan line, bit 0 while the key at (line, bit) is down.
  std::array<uint8_t, 8> Rows{};

  TMicro80Keyboard() { Reset(); }
  void Reset();
  void KeyDown(uint16_t key) { SetKey(key, true); }
  void KeyUp(uint16_t key) { SetKey(key, false); }
  bool RussianMode() const { return !(Modifiers & LatinBit); }
  // The keys of the scan lines whose bits are 0 in `scan` (bit 7 always 0).
  uint8_t ReadKeys(uint8_t scan) const;
  // Marks the four indicators used and shows the modifier byte on them.
  static void UseIndicators();
  void UpdateIndicators() const;

 private:
  void SetKey(uint16_t key, bool down);
  std::array<TRKKeyCell, 256> HeldCells{};
};
