// The two hand controllers, played on host keys: each has a twelve-key
// keypad, a stick and two fire buttons. A port read gives one half of a
// controller: the keypad half (keypad code, right fire) or the joystick
// half (stick, left fire), as the last write to port 80h or C0h chose.
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/coleco/coleco_vision.h"

namespace {

const char* const HandGroups[2] = {"PrimaryHand", "SecondaryHand"};

// The code each keypad key puts into bits 0-3: keys 0-9, number, asterisk.
constexpr uint8_t KeypadCodes[TColecoVision::KeyAsterisk + 1] = {10, 13, 7, 12, 2, 3, 14, 5, 1, 11, 6, 9};

struct TControlBit {
  TColecoVision::TControl Control;
  uint16_t Bit;  // cleared while the control is held
};
constexpr TControlBit ControlBits[] = {
    {TColecoVision::KeyUp, 0x0100},       {TColecoVision::KeyRight, 0x0200}, {TColecoVision::KeyDown, 0x0400},
    {TColecoVision::KeyLeft, 0x0800},     {TColecoVision::KeyLeftFire, 0x4000},
    {TColecoVision::KeyRightFire, 0x0040},
};

}  // namespace

// Digits, "=" and "-" for the keypad, Tab and Space to fire, the arrows.
const TColecoVision::THandKeys TColecoVision::PrimaryHandDefaults = {
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 187, 189, 9, 32, 37, 39, 38, 40};
// The number pad with its "-" and "*", Z and X to fire, H J U N as the stick.
const TColecoVision::THandKeys TColecoVision::SecondaryHandDefaults = {
    96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 109, 106, 'Z', 'X', 'H', 'J', 'U', 'N'};

const char* const TColecoVision::ControlKeyNames[ControlCount] = {
    "Key0",   "Key1",      "Key2",        "Key3",         "Key4",    "Key5",     "Key6",  "Key7",   "Key8",
    "Key9",   "KeyNumber", "KeyAsterisk", "KeyLeftFire",  "KeyRightFire", "KeyLeft", "KeyRight", "KeyUp",
    "KeyDown"};

uint16_t TColecoVision::ControllerValue(int hand) const {
  const THandKeys& keys = Hands[static_cast<size_t>(hand & 1)];
  uint16_t value = 0xFFFF;
  for (const TControlBit& control : ControlBits)
    if (IsHostKeyDown(keys[control.Control])) value &= static_cast<uint16_t>(~control.Bit);
  // The host's joystick plays the first controller beside its keys.
  if (hand == 0) {
    const THostJoystick pad = MachineEnvironment().HostJoystick();
    if (pad.Up) value &= 0xFEFF;
    if (pad.Right) value &= 0xFDFF;
    if (pad.Down) value &= 0xFBFF;
    if (pad.Left) value &= 0xF7FF;
    if (pad.Fire) value &= 0xBFFF;
  }
  // One keypad code at a time: of several keys held the last in key order wins.
  for (int key = Key0; key <= KeyAsterisk; ++key)
    if (IsHostKeyDown(keys[static_cast<size_t>(key)])) value = static_cast<uint16_t>((value & 0xFFF0) | KeypadCodes[key]);
  return value;
}

void TColecoVision::SaveHandKeys(TQrWriter& writer) const {
  for (size_t hand = 0; hand < 2; ++hand) {
    writer.BeginGroup(HandGroups[hand]);
    for (size_t control = 0; control < ControlCount; ++control)
      writer.WriteInteger(ControlKeyNames[control], Hands[hand][control]);
    writer.EndGroup(HandGroups[hand]);
  }
}

void TColecoVision::LoadHandKeys(TQrReader& reader) {
  for (size_t hand = 0; hand < 2; ++hand) {
    reader.BeginGroup(HandGroups[hand]);
    for (size_t control = 0; control < ControlCount; ++control) {
      uint16_t& key = Hands[hand][control];
      // Virtual-key codes are bytes; anything else cannot be a host key.
      const int32_t code = reader.ReadInteger(ControlKeyNames[control], key);
      if (code >= 0 && code <= 255) key = static_cast<uint16_t>(code);
    }
    reader.EndGroup(HandGroups[hand]);
  }
}
