// The keyboard: host keys become Agat codes in the Latin or the Russian
// register, Alt switches the register, F9 jumps through the IRQ vector.
#include <array>

#include "computer/computer.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"
#include "machines/agat/agat7.h"

namespace {

// Codes of keys that are the same in both registers, with or without Shift.
struct TFixedKey {
  uint16_t Key;
  uint8_t Code;
};
constexpr TFixedKey FixedKeys[] = {
    {vk::Back, 0x1B},     {vk::Return, 0x0D},   {vk::Space, 0x20},    {vk::Left, 0x08},      {vk::Up, 0x19},
    {vk::Right, 0x15},    {vk::Down, 0x1A},     {vk::Multiply, 0x16}, {vk::Add, 0x0C},       {vk::Subtract, 0x17},
    {vk::Decimal, 0x02},  {vk::Divide, 0x18},
};
// The numeric pad's digits 0-9 and F1-F9.
constexpr std::array<uint8_t, 10> PadDigits = {0x01, 0x10, 0x11, 0x12, 0x13, 0x14, 0x1C, 0x1D, 0x1E, 0x1F};
constexpr std::array<uint8_t, 9> FunctionKeys = {0x04, 0x05, 0x06, 0x07, 0x09, 0x0A, 0x0B, 0x0E, 0x0F};

// In the Russian register each key of the host's Russian layout gives the
// code of its Cyrillic letter: the key is replaced by the Latin key of the
// same code. 0: the key stays.
constexpr uint16_t RussianKey(uint16_t key) {
  switch (key) {
    case 'A': return 'F'; case 'B': return 'I'; case 'C': return 'S'; case 'D': return 'W';
    case 'E': return 'U'; case 'F': return 'A'; case 'G': return 'P'; case 'H': return 'R';
    case 'J': return 'O'; case 'K': return 'L'; case 'L': return 'D'; case 'M': return 'X';
    case 'N': return 'T'; case 'P': return 'Z'; case 'Q': return 'J'; case 'R': return 'K';
    case 'S': return 'Y'; case 'T': return 'E'; case 'U': return 'G'; case 'V': return 'M';
    case 'W': return 'C'; case 'Y': return 'N'; case 'Z': return 'Q';
    case vk::Oem1: return 'V';
    case vk::OemComma: return 'B';
    case vk::Oem4: return 'H';
    default: return 0;
  }
}

// The Russian keys that give their code at once, in lower / upper case.
struct TDirectKey {
  uint16_t Key;
  uint8_t Lower, Upper;
};
constexpr TDirectKey RussianDirectKeys[] = {
    {'X', 0x5E, 0xFE}, {vk::OemPeriod, 0xC0, 0xE0}, {vk::Oem6, 0x5F, 0xFF}, {vk::Oem7, 0xDC, 0xFC}};

// The punctuation keys without and with the shift.
struct TSymbolKey {
  uint16_t Key;
  uint8_t Plain, Shifted;
};
constexpr TSymbolKey SymbolKeys[] = {
    {vk::Oem1, 0x3B, 0x3A},     {vk::OemPlus, 0x3D, 0x2B}, {vk::OemComma, 0x2C, 0x3C}, {vk::OemMinus, 0x2D, 0x5F},
    {vk::OemPeriod, 0x2E, 0x3E}, {vk::Oem2, 0x2F, 0x3F},    {vk::Oem3, 0x60, 0x7E},     {vk::Oem4, 0x5B, 0x7B},
    {vk::Oem5, 0x5C, 0x7C},     {vk::Oem6, 0x5D, 0x7D},    {vk::Oem7, 0x27, 0x22},
};
// The digits 0-9 with the shift.
constexpr std::array<uint8_t, 10> ShiftedDigits = {0x29, 0x21, 0x22, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x28};

}  // namespace

uint8_t TAgat7::TranslateKey(uint16_t key, bool shift, bool russian, bool caps) {
  for (const TFixedKey& fixed : FixedKeys)
    if (fixed.Key == key) return fixed.Code;
  if (key >= vk::Numpad0 && key < vk::Numpad0 + 10) return PadDigits[key - vk::Numpad0];
  if (key >= vk::F1 && key < vk::F1 + 9) return FunctionKeys[key - vk::F1];

  bool e = shift;  // the shifted half of the final table
  if (russian) {
    const bool upper = shift != caps;
    for (const TDirectKey& direct : RussianDirectKeys)
      if (direct.Key == key) return upper ? direct.Upper : direct.Lower;
    if (key == vk::Oem2) return shift ? 0x2E : 0x2C;
    e = !shift;
    if (key == 'I' || key == 'O') {
      key = key == 'I' ? vk::Oem4 : vk::Oem6;
      e = upper;
    } else if (const uint16_t replaced = RussianKey(key)) {
      key = replaced;
    }
  }
  const bool letter = key >= 'A' && key <= 'Z';
  if (caps && letter) e = !e;
  if (letter) return static_cast<uint8_t>(e ? key : key + 32);
  if (key >= '0' && key <= '9') return e ? ShiftedDigits[key - '0'] : static_cast<uint8_t>(key);
  for (const TSymbolKey& symbol : SymbolKeys)
    if (symbol.Key == key) return e ? symbol.Shifted : symbol.Plain;
  return 0;
}

void TAgat7::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == vk::Menu || key == vk::LMenu || key == vk::RMenu) {
    RUSLed = !RUSLed;
    return;
  }
  // F9 jumps through the IRQ vector without pushing anything.
  if (key == vk::F1 + 8) {
    Cpu->P = static_cast<uint8_t>((Cpu->P & ~TMOS6502::FlagD) | TMOS6502::FlagI);
    Cpu->PC = static_cast<uint16_t>(BusRead(0xFFFE) | BusRead(0xFFFF) << 8);
    return;
  }
  const bool caps = MachineEnvironment().IsCapsLockOn() || IsHostKeyDown(vk::Capital);
  const uint8_t code = TranslateKey(key, (shift & ShiftKey) != 0, RUSLed, caps);
  // An untranslated key, Shift itself included, takes back a waiting key.
  Key = code ? static_cast<uint8_t>(code | 0x80) : 0;
}

void TAgat7::InitKeyHelp() {
  AddKeyHelp("SAgatHelpRegister", "Alt");
  AddKeyHelp("SAgatHelpF9", "F9");
  AddKeyHelp("SAgatHelpFunctionKeys", "F1-F8");
  AddKeyHelp("SAgatHelpPad", "Num 0-9, Num *, Num +, Num -, Num ., Num /");
  AddKeyHelp("SAgatHelpCursor", "Left, Up, Right, Down");
  AddKeyHelp("SAgatHelpBackspace", "Backspace");
}
