#pragma once
// Host keys as Windows virtual-key codes and scan-code words, the codes
// machines receive. Names are for command lines and key help.
#include <cstdint>
#include <optional>
#include <string>

namespace vk {
enum : uint16_t {
  Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13,
  Capital = 0x14, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24,
  Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Insert = 0x2D, Delete = 0x2E,
  Apps = 0x5D, Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F,
  F1 = 0x70, F12 = 0x7B, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0, RShift = 0xA1, LControl = 0xA2,
  RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5, Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD,
  OemPeriod = 0xBE, Oem2 = 0xBF, Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE,
};
}  // namespace vk

// "A", "F10", "Enter", "Space", "LShift", … or a number (decimal or "$"/"0x" hex).
std::optional<uint16_t> VirtualKeyFromName(const std::string& name);
std::string VirtualKeyName(uint16_t key);
// The scan-code word of a key on a US keyboard (scan code, bit 8 for extended keys); 0 when unknown.
uint16_t ScanCodeOfVirtualKey(uint16_t key);

// How a character is typed on a US keyboard: the key and whether Shift is held.
struct TTypedKey {
  uint16_t Key;
  bool Shift;
};
std::optional<TTypedKey> KeyForCharacter(char c);
