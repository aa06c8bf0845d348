/*
 * Keeps the Micro-80 matrix as one active-low byte per scan line plus a modifier byte, updated
 * from host key events and read back by scan mask. SetKey maps a host key to a matrix cell through
 * RKKeyCell, using the current Russian mode. It remembers the cell per host key, so the release
 * clears the cell set at the press even if the mode has changed since.
 */
#include "machines/shared/micro80_keyboard.h"

#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"

void TMicro80Keyboard::Reset() {
  Modifiers = 0xFF;
  Rows.fill(0xFF);
  HeldCells.fill({});
}

uint8_t TMicro80Keyboard::ReadKeys(uint8_t scan) const {
  uint8_t keys = 0x7F;
  for (int32_t line = 0; line < 8; ++line)
    if (!(scan >> line & 1)) keys &= Rows[size_t(line)];
  return keys;
}

void TMicro80Keyboard::SetKey(uint16_t key, bool down) {
  if (key == vk::Shift || key == vk::LShift || key == vk::RShift) {
    Modifiers = static_cast<uint8_t>(down ? Modifiers & ~ShiftBit : Modifiers | ShiftBit);
    return;
  }
  if (key == vk::Control || key == vk::LControl || key == vk::RControl) {
    Modifiers = static_cast<uint8_t>(down ? Modifiers & ~CtrlBit : Modifiers | CtrlBit);
    return;
  }
  if (key == vk::Menu || key == vk::LMenu || key == vk::RMenu) {
    // The Latin bit flips only on release. Holding Alt therefore changes nothing, and each press
    // and release toggles the mode once.
    if (!down) Modifiers ^= LatinBit;
    return;
  }
  if (key > 0xFF) return;
  TRKKeyCell& held = HeldCells[key];
  if (down) {
    // A second key-down for a held key is ignored, so auto-repeat cannot mark a different cell
    // after a mode change.
    if (held.Valid()) return;
    held = RKKeyCell(TRKLayout::Micro80, key, RussianMode());
    if (held.Valid()) Rows[size_t(held.Line)] &= static_cast<uint8_t>(~(1 << held.Bit));
    return;
  }
  if (!held.Valid()) return;
  const TRKKeyCell cell = held;
  held = {};
  // The matrix bit is raised only when no other held host key maps to the same line and bit.
  for (const TRKKeyCell& other : HeldCells)
    if (other.Valid() && other.Line == cell.Line && other.Bit == cell.Bit) return;
  Rows[size_t(cell.Line)] |= static_cast<uint8_t>(1 << cell.Bit);
}

void TMicro80Keyboard::UseIndicators() {
  TLeds& leds = MachineEnvironment().Leds();
  for (const char* name : {"SLedRUS", "SLedLAT", "SLedSS", "SLedUS"})
    if (TLed* led = leds.Find(name)) led->SetUsed(true);
}

void TMicro80Keyboard::UpdateIndicators() const {
  TLeds& leds = MachineEnvironment().Leds();
  leds.BeginLedUpdate();
  if (TLed* led = leds.Find("SLedRUS")) led->SetState(RussianMode());
  if (TLed* led = leds.Find("SLedLAT")) led->SetState(!RussianMode());
  if (TLed* led = leds.Find("SLedSS")) led->SetState(!(Modifiers & ShiftBit));
  if (TLed* led = leds.Find("SLedUS")) led->SetState(!(Modifiers & CtrlBit));
  leds.EndLedUpdate();
}
