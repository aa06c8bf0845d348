// Host keys on the Commodore 64's keyboard matrix. Letters, digits and the
// control keys sit where the machine has them; punctuation follows the
// character the host key types, with or without the machine's own Shift.
#include "cpu/mos6502/mos6510.h"
#include "framework/virtual_keys.h"
#include "machines/c64/cia1.h"
#include "machines/c64/commodore64.h"

namespace {

constexpr uint8_t Key(int row, int column) { return TCIA1::MatrixCode(row, column); }
constexpr uint8_t NoKey = 0xFF;
constexpr uint8_t LeftShift = Key(1, 7), RightShift = Key(6, 4), Control = Key(7, 2);

// The matrix keeps one key per row, and the left Shift shares its row with
// 3, W, A, 4, Z, S and E: those take the right Shift (whose row holds none
// of the keys typed shifted).
constexpr uint8_t ShiftFor(uint8_t code) { return (code >> 4) == 1 ? RightShift : LeftShift; }

// A host key and the matrix keys it presses (up to two).
struct THostKey {
  uint16_t Host;
  uint8_t First;
  uint8_t Second = NoKey;
};

// clang-format off
const THostKey HostKeys[] = {
    {vk::Back, Key(7, 1)}, {vk::Tab, Key(7, 7)}, {vk::Return, Key(0, 1)},
    {vk::Control, Control}, {vk::LControl, Control}, {vk::RControl, Control},
    {vk::Shift, LeftShift}, {vk::LShift, LeftShift}, {vk::RShift, Key(6, 4)},
    {vk::Space, Key(7, 4)}, {vk::Home, Key(6, 3)}, {vk::Right, Key(0, 2)}, {vk::Down, Key(0, 7)},
    {vk::Delete, Key(0, 0)}, {vk::Escape, Key(7, 7)},
    {'0', Key(4, 3)}, {'1', Key(7, 0)}, {'2', Key(7, 3)}, {'3', Key(1, 0)}, {'4', Key(1, 3)},
    {'5', Key(2, 0)}, {'6', Key(2, 3)}, {'7', Key(3, 0)}, {'8', Key(3, 3)}, {'9', Key(4, 0)},
    {'A', Key(1, 2)}, {'B', Key(3, 4)}, {'C', Key(2, 4)}, {'D', Key(2, 2)}, {'E', Key(1, 6)},
    {'F', Key(2, 5)}, {'G', Key(3, 2)}, {'H', Key(3, 5)}, {'I', Key(4, 1)}, {'J', Key(4, 2)},
    {'K', Key(4, 5)}, {'L', Key(5, 2)}, {'M', Key(4, 4)}, {'N', Key(4, 7)}, {'O', Key(4, 6)},
    {'P', Key(5, 1)}, {'Q', Key(7, 6)}, {'R', Key(2, 1)}, {'S', Key(1, 5)}, {'T', Key(2, 6)},
    {'U', Key(3, 6)}, {'V', Key(3, 7)}, {'W', Key(1, 1)}, {'X', Key(2, 7)}, {'Y', Key(3, 1)},
    {'Z', Key(1, 4)},
    {vk::Multiply, Key(6, 1)}, {vk::Add, Key(5, 0)}, {vk::Subtract, Key(5, 3)}, {vk::Divide, Key(6, 7)},
    {vk::F1, Key(0, 4)}, {vk::F1 + 2, Key(0, 5)}, {vk::F1 + 4, Key(0, 6)}, {vk::F1 + 6, Key(0, 3)},
    {vk::F1 + 9, Key(6, 4), Key(1, 3)}, {vk::F12, Key(7, 6)}, {vk::Oem3, Key(6, 0)},
};

// Keys the machine types with its own Shift, whatever the host's Shift says:
// the other cursor directions, INST and the even function keys.
struct TShiftedKey {
  uint16_t Host;
  uint8_t Code;
};
const TShiftedKey ShiftedKeys[] = {
    {vk::Left, Key(0, 2)}, {vk::Up, Key(0, 7)}, {vk::Insert, Key(0, 0)},
    {vk::F1 + 1, Key(0, 4)}, {vk::F1 + 3, Key(0, 5)}, {vk::F1 + 5, Key(0, 6)}, {vk::F1 + 7, Key(0, 3)},
};

// Punctuation by the character the host key types: host key, host Shift,
// matrix key, machine Shift.
struct TSymbolKey {
  uint16_t Host;
  bool HostShift;
  uint8_t Code;
  bool Shift;
};
const TSymbolKey SymbolKeys[] = {
    {vk::OemComma, false, Key(5, 7), false},  {vk::OemComma, true, Key(5, 7), true},    // , <
    {vk::OemPeriod, false, Key(5, 4), false}, {vk::OemPeriod, true, Key(5, 4), true},   // . >
    {vk::Oem2, false, Key(6, 7), false},      {vk::Oem2, true, Key(6, 7), true},        // / ?
    {vk::Oem1, false, Key(6, 2), false},      {vk::Oem1, true, Key(5, 5), false},       // ; :
    {vk::Oem7, false, Key(3, 0), true},       {vk::Oem7, true, Key(7, 3), true},        // ' "
    {vk::OemMinus, false, Key(5, 3), false},  {vk::OemMinus, true, Key(7, 1), false},   // - (_ as the left arrow)
    {vk::OemPlus, false, Key(6, 5), false},   {vk::OemPlus, true, Key(5, 0), false},    // = +
    {vk::Oem4, false, Key(5, 5), true},       {vk::Oem6, false, Key(6, 2), true},       // [ ]
    {vk::Oem5, false, Key(6, 0), false},                                                // \ as the pound sign
    {'2', true, Key(5, 6), false},            {'6', true, Key(6, 6), false},            // @ and the up arrow
    {'7', true, Key(2, 3), true},             {'8', true, Key(6, 1), false},            // & *
    {'9', true, Key(3, 3), true},             {'0', true, Key(4, 0), true},             // ( )
};
// clang-format on

// Page Up is RESTORE, which is wired to NMI rather than to the matrix.
constexpr uint16_t RestoreKey = vk::Prior;

}  // namespace

void TCommodore64::InitKeyHelp() {
  AddKeyHelp("SC64HelpRunStop", "Tab, Escape");
  AddKeyHelp("SC64HelpRestore", "Page Up");
  AddKeyHelp("SC64HelpInstDel", "Delete, Insert");
  AddKeyHelp("SC64HelpClearHome", "Home");
  AddKeyHelp("SC64HelpCursor", "Left, Up, Right, Down");
  AddKeyHelp("SC64HelpLeftArrow", "Backspace");
  AddKeyHelp("SC64HelpPound", "`, \\");
  AddKeyHelp("SC64HelpFunctionKeys", "F1-F8");
}

void TCommodore64::PressHostKey(uint16_t key, TShiftState shift) {
  const bool host_shift = (shift & ShiftKey) != 0;
  for (const TSymbolKey& symbol : SymbolKeys)
    if (symbol.Host == key && symbol.HostShift == host_shift) {
      if (symbol.Shift) Cia1->PressKey(ShiftFor(symbol.Code));
      if (shift & CtrlKey) Cia1->PressKey(Control);
      Cia1->PressKey(symbol.Code);
      return;
    }
  for (const TShiftedKey& shifted : ShiftedKeys)
    if (shifted.Host == key) {
      Cia1->PressKey(ShiftFor(shifted.Code));
      Cia1->PressKey(shifted.Code);
      return;
    }
  for (const THostKey& host : HostKeys)
    if (host.Host == key) {
      // A held Shift or Ctrl presses the machine's key too, first, so that
      // the key itself wins where Ctrl shares its row.
      if (host_shift) Cia1->PressKey(ShiftFor(host.First));
      if (shift & CtrlKey) Cia1->PressKey(Control);
      Cia1->PressKey(host.First);
      if (host.Second != NoKey) Cia1->PressKey(host.Second);
      return;
    }
}

void TCommodore64::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == RestoreKey) {
    Cpu->NMI();
    return;
  }
  PressHostKey(key, shift);
}

void TCommodore64::KeyUp(uint16_t& key, TShiftState shift) { Cia1->ReleaseKeys(); }
