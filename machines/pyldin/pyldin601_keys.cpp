// The keyboard: a host scan code picks a code from one of six tables by
// Ctrl, Shift and the Latin/Cyrillic state the firmware keeps in the mode
// byte; the code is held until the end of the frame. Ctrl with keypad "*"
// (or that key alone with "GreyResetKey") resets the machine.
#include "cpu/m6800/motorola6800.h"
#include "framework/virtual_keys.h"
#include "machines/pyldin/pyldin601.h"

namespace {

constexpr uint8_t ResetScanCode = 55;  // keypad "*"

// Cyrillic letters of the ЙЦУКЕН layout in the machine's small-letter codes
// (capitals are 20h below).
enum : uint8_t {
  Ca = 0xA0, Cb, Cv, Cg, Cd, Ce, Czh, Cz, Ci, Cj, Ck, Cl, Cm, Cn, Co, Cp,
  Cr = 0xB0, Cs, Ct, Cu, Cf, Ch, Cc, Cch, Csh, Cshch, Chard, Cy, Csoft, Ce2, Cyu, Cya,
};

struct TKeyRow {
  uint8_t Scan;
  char Latin, LatinShift;
  uint8_t Cyrillic;  // 0: as the Latin key
};

// The keys that type characters, by scan code.
constexpr TKeyRow CharacterKeys[] = {
    {0x02, '1', '!', 0}, {0x03, '2', '@', 0}, {0x04, '3', '#', 0}, {0x05, '4', '$', 0},
    {0x06, '5', '%', 0}, {0x07, '6', '^', 0}, {0x08, '7', '&', 0}, {0x09, '8', '*', 0},
    {0x0A, '9', '(', 0}, {0x0B, '0', ')', 0}, {0x0C, '-', '_', 0}, {0x0D, '=', '+', 0},
    {0x10, 'q', 'Q', Cj}, {0x11, 'w', 'W', Cc}, {0x12, 'e', 'E', Cu}, {0x13, 'r', 'R', Ck},
    {0x14, 't', 'T', Ce}, {0x15, 'y', 'Y', Cn}, {0x16, 'u', 'U', Cg}, {0x17, 'i', 'I', Csh},
    {0x18, 'o', 'O', Cshch}, {0x19, 'p', 'P', Cz}, {0x1A, '[', '{', Ch}, {0x1B, ']', '}', Chard},
    {0x1E, 'a', 'A', Cf}, {0x1F, 's', 'S', Cy}, {0x20, 'd', 'D', Cv}, {0x21, 'f', 'F', Ca},
    {0x22, 'g', 'G', Cp}, {0x23, 'h', 'H', Cr}, {0x24, 'j', 'J', Co}, {0x25, 'k', 'K', Cl},
    {0x26, 'l', 'L', Cd}, {0x27, ';', ':', Czh}, {0x28, '\'', '"', Ce2}, {0x29, '`', '~', 0},
    {0x2B, '\\', '|', 0}, {0x2C, 'z', 'Z', Cya}, {0x2D, 'x', 'X', Cch}, {0x2E, 'c', 'C', Cs},
    {0x2F, 'v', 'V', Cm}, {0x30, 'b', 'B', Ci}, {0x31, 'n', 'N', Ct}, {0x32, 'm', 'M', Csoft},
    {0x33, ',', '<', Cb}, {0x34, '.', '>', Cyu}, {0x35, '/', '?', 0}, {0x39, ' ', ' ', 0},
    {0x37, '*', '*', 0}, {0x4A, '-', '-', 0}, {0x4E, '+', '+', 0},
};

// Keys with the same code in every table. The firmware's own codes: Enter
// C0h, the cursor and editing keys C1h-C8h, Insert FAh, the Latin/Cyrillic
// switch FBh (on Scroll Lock), Delete 7Fh (Backspace too: at the end of a
// line it takes the character before the cursor).
struct TControlKey {
  uint8_t Scan, Code;
};
constexpr TControlKey ControlKeys[] = {
    {0x01, 0x1B}, {0x0E, 0x7F}, {0x0F, 0x09}, {0x1C, 0xC0}, {0x4B, 0xC1}, {0x4D, 0xC2},
    {0x48, 0xC3}, {0x50, 0xC4}, {0x47, 0xC5}, {0x4F, 0xC6}, {0x49, 0xC7}, {0x51, 0xC8},
    {0x52, 0xFA}, {0x53, 0x7F}, {0x46, 0xFB},
};

TPyldin601::TKeyTables MakeKeyTables() {
  TPyldin601::TKeyTables tables;
  for (auto& table : tables) table.fill(TPyldin601::NoKey);
  for (const TKeyRow& key : CharacterKeys) {
    const uint8_t latin = static_cast<uint8_t>(key.Latin), shifted = static_cast<uint8_t>(key.LatinShift);
    tables[TPyldin601::LatinTable][key.Scan] = latin;
    tables[TPyldin601::ShiftLatinTable][key.Scan] = shifted;
    tables[TPyldin601::PlainTable][key.Scan] = key.Cyrillic ? key.Cyrillic : latin;
    tables[TPyldin601::ShiftTable][key.Scan] = key.Cyrillic ? static_cast<uint8_t>(key.Cyrillic - 0x20) : shifted;
    const bool letter = key.Latin >= 'a' && key.Latin <= 'z';
    const uint8_t control = letter ? static_cast<uint8_t>(key.Latin - 'a' + 1) : latin;
    tables[TPyldin601::CtrlTable][key.Scan] = control;
    tables[TPyldin601::CtrlShiftTable][key.Scan] = control;
  }
  for (const TControlKey& key : ControlKeys)
    for (auto& table : tables) table[key.Scan] = key.Code;
  return tables;
}

}  // namespace

const TPyldin601::TKeyTables TPyldin601::KeyTables = MakeKeyTables();

// The on-screen keyboard, row by row as drawn: the digit row, the letter
// rows of the Latin layout, then the control keys; key 32 is the reset key.
const std::array<uint8_t, TPyldin601::ScreenKeyCount> TPyldin601::ScreenKeys = {
    0x1B, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 0x7F, 0x09, 'Q',
    'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', 0xC0, 'A', 'S', 'D', 'F',
    0x00, 'G', 'H', 'J', 'K', 'L', ';', '\'', '`', '\\', 'Z', 'X', 'C', 'V', 'B', 'N',
    'M', ',', '.', '/', ' ', 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xFA, 0x7F, 0xFB,
    0xFC, '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+',
};

void TPyldin601::PressKeyCode(uint8_t code) {
  KeyCode = code;
  // The cursor shows at once where a key was typed.
  if (!TrueCursor) CurBlink = 0;
}

void TPyldin601::PressScreenKey(int32_t index) {
  if (index < 0 || index >= ScreenKeyCount) return;
  if (index == ScreenResetKey) {
    Reset();
    return;
  }
  PressKeyCode(ScreenKeys[static_cast<size_t>(index)]);
}

void TPyldin601::KeyDown(uint16_t& key, TShiftState shift) { HeldShift = shift; }

void TPyldin601::KeyUp(uint16_t& key, TShiftState shift) { HeldShift = shift; }

void TPyldin601::ScanKeyDown(uint16_t key_data) {
  const uint8_t scan = static_cast<uint8_t>(key_data & 0xFF);
  if (scan >= 128) return;
  const bool ctrl = (HeldShift & CtrlKey) || IsHostKeyDown(vk::Control);
  const bool shift = (HeldShift & ShiftKey) || IsHostKeyDown(vk::Shift);
  if (scan == ResetScanCode && (ctrl || GreyResetKey) && !(key_data & 0x100)) {
    Reset();
    return;
  }
  // The firmware starts in Latin with mode bit 0 set (LatCyr clear).
  TKeyTable table = LatCyr ? PlainTable : LatinTable;
  if (ctrl)
    table = shift ? CtrlShiftTable : CtrlTable;
  else if (shift)
    table = LatCyr ? ShiftTable : ShiftLatinTable;
  const uint8_t code = KeyTables[static_cast<size_t>(table)][scan];
  if (code != NoKey) PressKeyCode(code);
}

void TPyldin601::InitKeyHelp() {
  AddKeyHelp("SPyldinKeyReset", "Ctrl+Grey *");
}
