#pragma once
// The first host joystick through SDL: opened when one is plugged in,
// dropped when it goes away. Without a device (or without SDL's joystick
// subsystem) every reading is "no joystick".
#include "framework/machine_environment.h"

struct _SDL_Joystick;

class TSdlJoystick {
 public:
  TSdlJoystick();
  ~TSdlJoystick();
  TSdlJoystick(const TSdlJoystick&) = delete;
  TSdlJoystick& operator=(const TSdlJoystick&) = delete;

  // Looks for plugged and unplugged devices, then reads the first one.
  THostJoystick Read();

 private:
  bool Started = false;
  _SDL_Joystick* Device = nullptr;
};
