/*
 * Translates a host key press into a virtual-key code and a scan word. X11 codes 9..96 index
 * EvdevToKey, with the evdev code itself as the scan byte. Other X11 codes are looked up in
 * ExtendedKeys. Anything else, including events with no native code, goes through the Qt key:
 * KeyOfQtKey gives the virtual key, then ScanOfKey gives the scan word. Native lookups thus ignore
 * the host layout, while the Qt path depends on it.
 */
#include "host/key_translation.h"

#include <Qt>

#include "framework/virtual_keys.h"

namespace {
// Evdev key codes 1..88 are the PC scan codes themselves; the extended keys
// follow in a table. The virtual key is the US layout's key at that place.
const uint16_t EvdevToKey[89] = {
    0,           vk::Escape,  '1',          '2',         '3',         '4',          '5',        '6',
    '7',         '8',         '9',          '0',         vk::OemMinus, vk::OemPlus, vk::Back,   vk::Tab,
    'Q',         'W',         'E',          'R',         'T',         'Y',          'U',        'I',
    'O',         'P',         vk::Oem4,     vk::Oem6,    vk::Return,  vk::LControl, 'A',        'S',
    'D',         'F',         'G',          'H',         'J',         'K',          'L',        vk::Oem1,
    vk::Oem7,    vk::Oem3,    vk::LShift,   vk::Oem5,    'Z',         'X',          'C',        'V',
    'B',         'N',         'M',          vk::OemComma, vk::OemPeriod, vk::Oem2,  vk::RShift, vk::Multiply,
    vk::LMenu,   vk::Space,   vk::Capital,  vk::F1,      vk::F1 + 1,  vk::F1 + 2,   vk::F1 + 3, vk::F1 + 4,
    vk::F1 + 5,  vk::F1 + 6,  vk::F1 + 7,   vk::F1 + 8,  vk::F1 + 9,  vk::NumLock,  vk::Scroll, vk::Numpad0 + 7,
    vk::Numpad0 + 8, vk::Numpad0 + 9, vk::Subtract, vk::Numpad0 + 4, vk::Numpad0 + 5, vk::Numpad0 + 6, vk::Add,
    vk::Numpad0 + 1, vk::Numpad0 + 2, vk::Numpad0 + 3, vk::Numpad0, vk::Decimal, 0, 0, 0xE2 /* 102nd key */,
    vk::F1 + 10, vk::F1 + 11};

// One row per key the first table does not cover: the evdev code, the virtual key and the scan
// word, whose 0x100 bit marks an extended key.
struct TExtendedKey {
  uint16_t Evdev;
  uint16_t Key;
  uint16_t Scan;
};
// TranslateHostKey searches this table linearly. Pause (evdev 119) keeps the plain scan 0x45
// without the extended bit.
const TExtendedKey ExtendedKeys[] = {
    {96, vk::Return, 0x11C},   {97, vk::RControl, 0x11D}, {98, vk::Divide, 0x135}, {99, 0x2C /* print */, 0x137},
    {100, vk::RMenu, 0x138},   {102, vk::Home, 0x147},    {103, vk::Up, 0x148},    {104, vk::Prior, 0x149},
    {105, vk::Left, 0x14B},    {106, vk::Right, 0x14D},   {107, vk::End, 0x14F},   {108, vk::Down, 0x150},
    {109, vk::Next, 0x151},    {110, vk::Insert, 0x152},  {111, vk::Delete, 0x153}, {119, vk::Pause, 0x45},
    {125, 0x5B /* left win */, 0x15B}, {126, 0x5C /* right win */, 0x15C}, {127, vk::Apps, 0x15D},
};

// Keypad keys without Num Lock give the navigation keys (same scan code).
uint16_t KeypadNavigation(int qt_key) {
  // Returns 0 for any non-navigation key, which callers test so they keep their own result.
  // Key_Clear gets code 0x0C, which ScanOfKey places at scan 0x4C.
  switch (qt_key) {
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return 0;
  }
}

// With the keypad flag, digits and operators get their numpad codes and navigation keys keep their
// keypad meaning. Any other keypad key falls through to the main-key mapping below.
uint16_t KeyOfQtKey(int qt_key, bool keypad) {
  if (keypad) {
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return uint16_t(vk::Numpad0 + (qt_key - Qt::Key_0));
    switch (qt_key) {
      case Qt::Key_Asterisk: return vk::Multiply;
      case Qt::Key_Plus: return vk::Add;
      case Qt::Key_Minus: return vk::Subtract;
      case Qt::Key_Period: case Qt::Key_Comma: return vk::Decimal;
      case Qt::Key_Slash: return vk::Divide;
      case Qt::Key_Enter: return vk::Return;
      default:
        if (uint16_t nav = KeypadNavigation(qt_key)) return nav;
    }
  }
  // Letters, digits and F1..F24 map by offset; for example, Qt::Key_F5 gives vk::F1 + 4.
  if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return uint16_t('A' + (qt_key - Qt::Key_A));
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return uint16_t('0' + (qt_key - Qt::Key_0));
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return uint16_t(vk::F1 + (qt_key - Qt::Key_F1));
  switch (qt_key) {
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Tab: case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Return: case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_Shift: return vk::LShift;
    case Qt::Key_Control: return vk::LControl;
    case Qt::Key_Alt: return vk::LMenu;
    case Qt::Key_AltGr: return vk::RMenu;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    case Qt::Key_Menu: return vk::Apps;
    case Qt::Key_Space: return vk::Space;
    // The shifted and unshifted symbols of one US key share a virtual key; for example, both ';'
    // and ':' give vk::Oem1. The result follows the reported symbol, not the key's position.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return vk::Oem1;
    case Qt::Key_Equal: case Qt::Key_Plus: return vk::OemPlus;
    case Qt::Key_Comma: case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Minus: case Qt::Key_Underscore: return vk::OemMinus;
    case Qt::Key_Period: case Qt::Key_Greater: return vk::OemPeriod;
    case Qt::Key_Slash: case Qt::Key_Question: return vk::Oem2;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return vk::Oem3;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return vk::Oem4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return vk::Oem5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return vk::Oem6;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return vk::Oem7;
    default: return 0;
  }
}

// Scan words of keys the US-layout table does not give (sided modifiers share
// their generic key's entry there).
uint16_t ScanOfKey(uint16_t key, bool keypad) {
  // These keys need scan words that the shared table lacks. Keypad Enter gets the extended bit
  // that main Enter lacks: 0x11C against 0x1C.
  switch (key) {
    case vk::Return: return keypad ? 0x11C : 0x1C;
    case vk::Pause: return 0x45;
    case vk::NumLock: return 0x145;
    case 0x2C: return 0x137;
    default: break;
  }
  if (keypad) {
    switch (key) {  // the keypad's own places for its navigation keys
      case vk::Home: return 0x47;
      case vk::Up: return 0x48;
      case vk::Prior: return 0x49;
      case vk::Left: return 0x4B;
      case 0x0C: return 0x4C;
      case vk::Right: return 0x4D;
      case vk::End: return 0x4F;
      case vk::Down: return 0x50;
      case vk::Next: return 0x51;
      case vk::Insert: return 0x52;
      case vk::Delete: return 0x53;
      default: break;
    }
  }
  // Every other key, on the keypad or not, takes the scan word that ScanCodeOfVirtualKey gives.
  return ScanCodeOfVirtualKey(key);
}
}  // namespace

TTranslatedKey TranslateHostKey(int qt_key, bool keypad, uint32_t native_scan_code) {
  TTranslatedKey result;
  // X11 key codes are evdev codes plus 8, so only 8..263 are tried by position; a native code of 0
  // goes straight to the Qt path.
  if (native_scan_code >= 8 && native_scan_code < 8 + 256) {
    uint32_t evdev = native_scan_code - 8;
    // For example, X11 code 38 is evdev 30, which gives scan 0x1E and the table's 'A'.
    if (evdev >= 1 && evdev < 89) {
      result.Scan = uint16_t(evdev);
      result.Key = EvdevToKey[evdev];
      // The keypad digits are the navigation keys while Num Lock is off.
      if ((evdev >= 71 && evdev <= 83) && result.Key != vk::Subtract && result.Key != vk::Add)
        if (uint16_t nav = KeypadNavigation(qt_key)) result.Key = nav;
      if (evdev == 69) result.Scan = 0x145;  // Num Lock is an extended key, Pause is not
      return result;
    }
    for (const auto& k : ExtendedKeys)
      if (k.Evdev == evdev) return {k.Key, k.Scan};
  }
  result.Key = KeyOfQtKey(qt_key, keypad);
  result.Scan = ScanOfKey(result.Key, keypad);
  return result;
}

// Bit 13 (0x2000) is set when Alt is held; for example, scan 0x1E gives 0x201E.
uint16_t KeyDownData(uint16_t scan, bool alt_held) { return uint16_t(scan | (alt_held ? 0x2000 : 0)); }

// Bits 14 and 15 are set over the scan word; for example, 0x11C becomes 0xC11C.
uint16_t KeyUpData(uint16_t scan) { return uint16_t(scan | 0xC000); }
