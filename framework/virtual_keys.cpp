/*
 * Converts between key names, virtual-key codes, scan-code words and typed characters. Letters,
 * digits, function keys and numpad digits are handled as code ranges. Other keys come from the
 * NamedKeys table, which the first three functions search front to back, so the first entry for a
 * code supplies its name and scan word.
 */
#include "framework/virtual_keys.h"

#include "framework/text_util.h"

namespace {
struct TNamedKey {
  const char* Name;
  uint16_t Key;
  uint16_t Scan;
};
// Enter/Return, Esc/Escape and Ctrl/Control share codes; the later spellings are reached only when
// parsing names.
const TNamedKey NamedKeys[] = {
    {"Backspace", vk::Back, 0x0E},   {"Tab", vk::Tab, 0x0F},          {"Enter", vk::Return, 0x1C},
    {"Shift", vk::Shift, 0x2A},      {"Ctrl", vk::Control, 0x1D},     {"Alt", vk::Menu, 0x38},
    {"Pause", vk::Pause, 0x45},      {"CapsLock", vk::Capital, 0x3A}, {"Esc", vk::Escape, 0x01},
    {"Space", vk::Space, 0x39},      {"PageUp", vk::Prior, 0x149},    {"PageDown", vk::Next, 0x151},
    {"End", vk::End, 0x14F},         {"Home", vk::Home, 0x147},       {"Left", vk::Left, 0x14B},
    {"Up", vk::Up, 0x148},           {"Right", vk::Right, 0x14D},     {"Down", vk::Down, 0x150},
    {"Insert", vk::Insert, 0x152},   {"Delete", vk::Delete, 0x153},   {"Apps", vk::Apps, 0x15D},
    {"Multiply", vk::Multiply, 0x37}, {"Add", vk::Add, 0x4E},         {"Subtract", vk::Subtract, 0x4A},
    {"Decimal", vk::Decimal, 0x53},  {"Divide", vk::Divide, 0x135},   {"NumLock", vk::NumLock, 0x45},
    {"ScrollLock", vk::Scroll, 0x46}, {"LShift", vk::LShift, 0x2A},   {"RShift", vk::RShift, 0x36},
    {"LCtrl", vk::LControl, 0x1D},   {"RCtrl", vk::RControl, 0x11D},  {"LAlt", vk::LMenu, 0x38},
    {"RAlt", vk::RMenu, 0x138},      {";", vk::Oem1, 0x27},           {"=", vk::OemPlus, 0x0D},
    {",", vk::OemComma, 0x33},       {"-", vk::OemMinus, 0x0C},       {".", vk::OemPeriod, 0x34},
    {"/", vk::Oem2, 0x35},           {"`", vk::Oem3, 0x29},           {"[", vk::Oem4, 0x1A},
    {"\\", vk::Oem5, 0x2B},          {"]", vk::Oem6, 0x1B},           {"'", vk::Oem7, 0x28},
    {"Return", vk::Return, 0x1C},    {"Escape", vk::Escape, 0x01},    {"Control", vk::Control, 0x1D},
};
// Scan codes of letters and digits in a US layout, in alphabetical / numeric order.
const uint8_t LetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
const uint8_t DigitScans[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
const uint8_t FunctionScans[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
const uint8_t NumpadScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
}  // namespace

std::optional<uint16_t> VirtualKeyFromName(const std::string& raw) {
  std::string name = Trim(raw);
  // A single letter or digit is its own code, with lower case mapped to upper, so "a" gives 0x41
  // and "1" gives 0x31, not the number 1.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') return uint16_t(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return uint16_t(c);
  }
  for (auto& k : NamedKeys)
    if (SameText(k.Name, name)) return k.Key;
  // F followed by 1 to 24 maps onto consecutive codes from F1, so "F10" gives F1 + 9; "F25" then
  // fails the number parse too.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    auto n = ParseInteger(name.substr(1));
    if (n && *n >= 1 && *n <= 24) return uint16_t(vk::F1 + *n - 1);
  }
  // "Num" plus one digit, in any case, gives a numpad digit: "num7" is Numpad0 + 7.
  if (StartsWithText(name, "Num") && name.size() == 4 && name[3] >= '0' && name[3] <= '9')
    return uint16_t(vk::Numpad0 + (name[3] - '0'));
  // A plain number up to 0xFFFF comes last, so "$5B" and "91" both give 0x5B.
  auto n = ParseInteger(name);
  if (n && *n >= 0 && *n <= 0xFFFF) return uint16_t(*n);
  return std::nullopt;
}

std::string VirtualKeyName(uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= vk::F1 && key < vk::F1 + 24) return "F" + std::to_string(key - vk::F1 + 1);
  for (auto& k : NamedKeys)
    if (k.Key == key) return k.Name;
  // Unnamed codes print as "$" plus at least two hex digits, and VirtualKeyFromName reads them
  // back to the same code.
  return "$" + IntToHex(key, 2);
}

uint16_t ScanCodeOfVirtualKey(uint16_t key) {
  if (key >= 'A' && key <= 'Z') return LetterScans[key - 'A'];
  if (key >= '0' && key <= '9') return DigitScans[key - '0'];
  // F13 to F24 fall through to the table and give 0.
  if (key >= vk::F1 && key <= vk::F12) return FunctionScans[key - vk::F1];
  if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return NumpadScans[key - vk::Numpad0];
  for (auto& k : NamedKeys)
    if (k.Key == key) return k.Scan;
  return 0;
}

// Capitals are the letter key with Shift, and shifted punctuation uses the key that carries it
// unshifted, so '?' is Oem2 with Shift. '\r' and bytes above 127 give no key.
std::optional<TTypedKey> KeyForCharacter(char c) {
  if (c >= 'a' && c <= 'z') return TTypedKey{uint16_t(c - 32), false};
  if (c >= 'A' && c <= 'Z') return TTypedKey{uint16_t(c), true};
  if (c >= '0' && c <= '9') return TTypedKey{uint16_t(c), false};
  static const struct {
    char c;
    uint16_t key;
    bool shift;
  } table[] = {
      {' ', vk::Space, false},    {'\n', vk::Return, false},    {'\t', vk::Tab, false},     {'\b', vk::Back, false},
      {'!', '1', true},           {'@', '2', true},             {'#', '3', true},           {'$', '4', true},
      {'%', '5', true},           {'^', '6', true},             {'&', '7', true},           {'*', '8', true},
      {'(', '9', true},           {')', '0', true},             {'-', vk::OemMinus, false}, {'_', vk::OemMinus, true},
      {'=', vk::OemPlus, false},  {'+', vk::OemPlus, true},     {';', vk::Oem1, false},     {':', vk::Oem1, true},
      {'\'', vk::Oem7, false},    {'"', vk::Oem7, true},        {',', vk::OemComma, false}, {'<', vk::OemComma, true},
      {'.', vk::OemPeriod, false}, {'>', vk::OemPeriod, true},  {'/', vk::Oem2, false},     {'?', vk::Oem2, true},
      {'[', vk::Oem4, false},     {'{', vk::Oem4, true},        {']', vk::Oem6, false},     {'}', vk::Oem6, true},
      {'\\', vk::Oem5, false},    {'|', vk::Oem5, true},        {'`', vk::Oem3, false},     {'~', vk::Oem3, true},
  };
  for (auto& entry : table)
    if (entry.c == c) return TTypedKey{entry.key, entry.shift};
  return std::nullopt;
}
