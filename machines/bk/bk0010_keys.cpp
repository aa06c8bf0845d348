// The keyboard as the host's keys translate to BK codes (Latin and Russian
// modes), the joystick on the number pad, the mouse and the light pen.
#include <array>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"
#include "machines/bk/bk0010.h"

namespace {

// Pairs a host virtual key with the BK code it gives. FixedKeys and RussianPunctuationLetters are
// searched in order, and the first match wins.
struct TKeyCode {
  uint16_t Key;
  uint16_t Code;
};

// Keys whose code does not depend on the mode or the shift keys.
constexpr TKeyCode FixedKeys[] = {
    {vk::Back, 24},   {vk::Tab, 9},      {vk::Return, 10},    {vk::Escape, TBK0010::StopCode},
    {vk::Space, 32},  {vk::Prior, 22},   {vk::F1 + 3, 22},    {vk::Next, 23},
    {vk::F1 + 4, 23}, {vk::Left, 8},     {vk::Up, 26},        {vk::Right, 25},
    {vk::Down, 27},   {vk::Delete, 19},  {vk::F1, 129},       {vk::F1 + 1, 3},
    {vk::F1 + 2, 139}, {vk::F1 + 5, 130}, {vk::F1 + 6, 132},  {vk::F1 + 7, 128},
    {vk::F1 + 8, 12}, {vk::LControl, 14}, {vk::RControl, 15},
};

// Punctuation of a US keyboard in Latin mode: plain and shifted.
struct TPunctuation {
  // The host virtual key. Plain and Shifted are the codes it gives without and with Shift.
  uint16_t Key;
  char Plain, Shifted;
};
// Consulted only outside the Russian mode. A key missing here translates to 0, which KeyDown
// ignores.
constexpr TPunctuation LatinPunctuation[] = {
    {vk::Oem1, ';', ':'},   {vk::OemPlus, '=', '+'}, {vk::OemComma, ',', '<'}, {vk::OemMinus, '-', '_'},
    {vk::OemPeriod, '.', '>'}, {vk::Oem2, '/', '?'}, {vk::Oem3, '`', '~'},     {vk::Oem4, '[', '{'},
    {vk::Oem5, '\\', '|'},  {vk::Oem6, ']', '}'},    {vk::Oem7, '\'', '"'},
};
// Indexed by digit minus '0', so the first entry is Shift+0 and the third is Shift+2: '@' in
// Latin, '"' in Russian.
constexpr char LatinShiftedDigits[] = ")!@#$%^&*(";
constexpr char RussianShiftedDigits[] = ")!\"#;%:?*(";

// Russian letters (KOI-7 small letters; capitals are 32 lower) on the keys
// of the ЙЦУКЕН layout.
constexpr std::array<uint8_t, 26> RussianLetters = {
    102, 105, 115, 119, 117, 97, 112, 114, 123, 111, 108, 100, 120,  // A..M
    116, 125, 122, 106, 107, 121, 101, 103, 109, 99, 126, 110, 113,  // N..Z
};
// Punctuation keys that carry Russian letters. The codes are KOI-7 small letters, and the capital
// is 32 lower, as in RussianLetters.
constexpr TKeyCode RussianPunctuationLetters[] = {
    {vk::Oem1, 118}, {vk::OemComma, 98}, {vk::OemPeriod, 96}, {vk::Oem4, 104}, {vk::Oem6, 127}, {vk::Oem7, 124},
};

}  // namespace

// Reads the monitor's byte at 043 straight from Bytes, so Bytes must already point at memory.
bool TBK0010::RussianMode() const { return (Bytes[043] & 0200) != 0; }

// Fixed keys come first, so Escape is StopCode and F1 is 129 in either mode. Then letters, digits
// and the mode's punctuation are tried; 0 means the key has no BK code.
uint16_t TBK0010::TranslateKey(uint16_t key, TShiftState shift, bool caps_lock) const {
  for (const TKeyCode& fixed : FixedKeys)
    if (fixed.Key == key) return fixed.Code;
  const bool shifted = (shift & ShiftKey) != 0;
  if (key >= 'A' && key <= 'Z') {
    if (RussianMode()) {
      const uint8_t code = RussianLetters[key - 'A'];
      // Russian capitals come when Caps Lock and Shift agree. 'A' with neither gives 102 - 32 =
      // 70, and Shift+'A' gives 102.
      return caps_lock == shifted ? code - 32 : code;
    }
    // Latin is the other way round. 'A' alone gives 65 + 32 = 97, and Shift or Caps Lock (not
    // both) gives 65.
    return static_cast<uint16_t>(caps_lock != shifted ? key : key + 32);
  }
  if (key >= '0' && key <= '9') {
    // An unshifted digit returns the key value itself as its code.
    if (!shifted) return key;
    return static_cast<uint8_t>((RussianMode() ? RussianShiftedDigits : LatinShiftedDigits)[key - '0']);
  }
  // In the Russian mode the Latin punctuation table is never reached. Keys not listed in this
  // branch give 0.
  if (RussianMode()) {
    for (const TKeyCode& letter : RussianPunctuationLetters)
      if (letter.Key == key) return caps_lock == shifted ? letter.Code - 32 : letter.Code;
    switch (key) {
      case vk::OemPlus: return shifted ? '+' : '=';
      // The minus key and the Oem5 key give the same code with or without Shift.
      case vk::OemMinus: return '-';
      case vk::Oem2: return shifted ? ',' : '.';
      case vk::Oem3: return '\'';
      case vk::Oem5: return '/';
      default: return 0;
    }
  }
  for (const TPunctuation& p : LatinPunctuation)
    if (p.Key == key) return static_cast<uint8_t>(shifted ? p.Shifted : p.Plain);
  return 0;
}

// Emulator hot keys (Scroll Lock, Shift+F11, Shift+F12) are handled before translation and never
// reach the machine. Any other key becomes at most one pending code.
void TBK0010::KeyDown(uint16_t& key, TShiftState shift) {
  // Kept for PressCode, which later picks vector 0274 when Alt was held.
  HostAltDown = (shift & AltKey) != 0;
  if (key == vk::Scroll) {
    ColorMode = !ColorMode;
    return;
  }
  // Only moves PC to 0100000. Memory and devices stay as they are, unlike Shift+F12's Reset.
  if ((shift & ShiftKey) && key == vk::F1 + 10) {
    Cpu->SetPC(0100000);
    return;
  }
  if ((shift & ShiftKey) && key == vk::F12) {
    Reset();
    return;
  }
  // While a code waits, further keys are dropped rather than queued.
  if (KeyPending) return;
  const uint16_t code = TranslateKey(key, shift, MachineEnvironment().IsCapsLockOn());
  if (code == 0) return;
  KeyPending = true;
  PendingCode = code;
}

// Any release clears the held key and also drops a code still pending, whichever key went up.
void TBK0010::KeyUp(uint16_t&, TShiftState) { ReleaseKey(); }

void TBK0010::ReleaseKey() {
  KeyPressed = false;
  KeyCode = 0;
  KeyPending = false;
}

// A pending code is handed on only once no key is held, so each press is separated by a release.
void TBK0010::DeliverPendingKey() {
  if (!KeyPending || KeyPressed) return;
  KeyPending = false;
  PressCode(PendingCode);
}

// STOP sets no code and no ready bit; it raises the processor's stop request instead. Any other
// code sets ready bit 0200.
void TBK0010::PressCode(uint16_t code, bool at_once) {
  KeyPressed = true;
  if (code == StopCode) {
    KeyCode = 0;
    Cpu->RequestStop();
    return;
  }
  KeyCode = static_cast<uint8_t>(code);
  KeyboardRegister |= 0200;
  // With bit 0100 set the keyboard interrupt is masked, and the program only sees the ready bit.
  if (KeyboardRegister & 0100) return;
  // The keyboard's interrupt comes a little after the ready bit.
  if (!at_once) Cpu->Execute(Cpu->LocalTacts + 150);
  // Set again after the processor ran its 150 tacts, so the bit stands when the interrupt is
  // offered.
  KeyboardRegister |= 0200;
  // Codes with bit 7 (F1's 129, for example) or a host key typed with Alt use vector 0274, and the
  // rest use 060. The on-screen keyboard's at_once ignores Alt.
  const bool second_vector = (code & 0200) || (!at_once && HostAltDown);
  KeyVector = second_vector ? 0274 : 060;
  OfferKeyInterrupt();
}

// The keyboard's request line is masked while the processor's level is 4
// or above (P set): the request waits until a PSW load clears P, as on the
// chip. Without this a key typed while a handler runs at level 7 nests a
// second handler, which the BK-0011M's BASIC does not survive.
void TBK0010::OfferKeyInterrupt() {
  // KeyVector 0 means no request. If the mask bit is set by now, the request is discarded rather
  // than kept.
  if (KeyVector == 0 || (KeyboardRegister & 0100)) {
    KeyVector = 0;
    return;
  }
  // The vector stays in KeyVector so a later call can offer it once P is clear.
  if (Cpu->P) return;
  Cpu->RequestVectored(KeyVector);
  KeyVector = 0;
}

// Rebuilt on each call. The number-pad keys always count, and the host joystick's directions and
// fire are ORed in on top.
void TBK0010::SampleJoystick() {
  JoystickBits = 0;
  if (IsHostKeyDown(vk::Numpad0 + 8)) JoystickBits |= JoystickUpBit;
  if (IsHostKeyDown(vk::Numpad0 + 6)) JoystickBits |= JoystickRightBit;
  if (IsHostKeyDown(vk::Numpad0 + 2)) JoystickBits |= JoystickDownBit;
  if (IsHostKeyDown(vk::Numpad0 + 4)) JoystickBits |= JoystickLeftBit;
  if (IsHostKeyDown(vk::Numpad0)) JoystickBits |= JoystickButton1Bit;
  if (IsHostKeyDown(vk::Decimal)) JoystickBits |= JoystickButton2Bit;
  // Once a check has found no joystick, only the number pad is read.
  if (JoystickAbsent) return;
  const THostJoystick pad = MachineEnvironment().HostJoystick();
  if (!pad.Present) {
    JoystickAbsent = true;  // asked once; a missing joystick is not asked again
    return;
  }
  if (pad.Left) JoystickBits |= JoystickLeftBit;
  if (pad.Right) JoystickBits |= JoystickRightBit;
  if (pad.Up) JoystickBits |= JoystickUpBit;
  if (pad.Down) JoystickBits |= JoystickDownBit;
  if (pad.Fire) JoystickBits |= JoystickButton1Bit;
}

// Only the button bits survive; the direction bits follow the sign of this move alone. A move of
// 0, 0 leaves no direction set.
void TBK0010::MouseMove(int32_t dx, int32_t dy) {
  MouseBits &= static_cast<uint16_t>(MouseLeftButtonBit | MouseRightButtonBit);
  if (dx < 0) MouseBits |= MouseLeftBit;
  if (dx > 0) MouseBits |= MouseRightBit;
  if (dy < 0) MouseBits |= MouseUpBit;
  if (dy > 0) MouseBits |= MouseDownBit;
}

// With the light pistol on, either button is its trigger and records the position. The mouse bits
// stay untouched.
void TBK0010::MouseDown(TMouseButton button, TShiftState, int32_t x, int32_t y) {
  if (LightPistolEnabled) {
    PenBits |= LightPistolButtonBit;
    PenX = x;
    PenY = y;
    return;
  }
  MouseBits |= button == TMouseButton::Right ? MouseRightButtonBit : MouseLeftButtonBit;
}

// Releasing clears only the trigger bit; PenX and PenY keep the last press.
void TBK0010::MouseUp(TMouseButton button, TShiftState, int32_t, int32_t) {
  if (LightPistolEnabled) {
    PenBits &= static_cast<uint16_t>(~LightPistolButtonBit);
    return;
  }
  MouseBits &= static_cast<uint16_t>(~(button == TMouseButton::Right ? MouseRightButtonBit : MouseLeftButtonBit));
}

// Fewer than four LEDs leaves them all alone. Otherwise: Russian, Latin, always off, Caps Lock.
void TBK0010::UpdateLeds() {
  TLeds& leds = Leds();
  if (leds.Count() < 4) return;
  leds.Item(0).SetState(RussianMode());
  leds.Item(1).SetState(!RussianMode());
  leds.Item(2).SetState(false);
  leds.Item(3).SetState(MachineEnvironment().IsCapsLockOn());
}

// Matches FixedKeys and KeyDown. F4 and Page Up both give 22, and Escape gives StopCode.
void TBK0010::InitKeyHelp() {
  AddKeyHelp("Клавиша РУС", "Левый Ctrl");
  AddKeyHelp("Клавиша ЛАТ", "Правый Ctrl");
  AddKeyHelp("Клавиша АР2", "Alt+");
  AddKeyHelp("Клавиша ВР", "Shift+");
  AddKeyHelp("Клавиша ЗАГЛ/СТР", "Caps Lock");
  AddKeyHelp("Клавиша СТОП", "Escape");
  AddKeyHelp("Клавиша ПОВТ", "F1");
  AddKeyHelp("Клавиша КТ", "F2");
  AddKeyHelp("Клавиша -->|", "F3");
  AddKeyHelp("Клавиша |<--", "F4, Page Up");
  AddKeyHelp("Клавиша |-->", "F5, Page Down");
  AddKeyHelp("Клавиша ИНД СУ", "F6");
  AddKeyHelp("Клавиша БЛОК РЕД", "F7");
  AddKeyHelp("Клавиша ШАГ", "F8");
  AddKeyHelp("Клавиша СБР", "F9");
  AddDeviceHelp("Джойстик", "Серые клавиши, IBM джойстик");
  AddDeviceHelp("Мышь", "IBM мышь");
  AddDeviceHelp("Световой пистолет", "IBM мышь");
  AddDeviceHelp("Холодный сброс БК", "Shift+F12");
  AddDeviceHelp("Горячий сброс БК", "Shift+F11");
  AddDeviceHelp("Черно-белый/цветной режим", "Scroll Lock");
}
