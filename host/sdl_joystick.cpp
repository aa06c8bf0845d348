/*
 * Polls the first SDL joystick, opening it lazily inside Read and closing it once SDL reports it
 * detached, and reduces its axes, hat and buttons to four directions and fire. The joystick
 * subsystem is started in the constructor and shut down in the destructor; if starting failed,
 * every Read returns a default state.
 */
#include "host/sdl_joystick.h"

#include <SDL.h>

#include "framework/debug_log.h"

namespace {
// Half of an axis' travel counts as a direction.
constexpr int AxisThreshold = 16384;
}  // namespace

TSdlJoystick::TSdlJoystick() {
  Started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (!Started) Log().Write(std::string("WARNING: no joystick support: ") + SDL_GetError());
}

TSdlJoystick::~TSdlJoystick() {
  if (Device) SDL_JoystickClose(Device);
  if (Started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

THostJoystick TSdlJoystick::Read() {
  THostJoystick state;
  if (!Started) return state;
  SDL_JoystickUpdate();  // also notices devices plugged in or pulled out
  // A detached device is closed before the open check below, so a replugged joystick is reopened
  // in the same call.
  if (Device && !SDL_JoystickGetAttached(Device)) {
    SDL_JoystickClose(Device);
    Device = nullptr;
    Log().Write("Joystick removed");
  }
  if (!Device && SDL_NumJoysticks() > 0) {
    Device = SDL_JoystickOpen(0);
    if (Device) Log().Write(std::string("Joystick: ") + (SDL_JoystickName(Device) ? SDL_JoystickName(Device) : "?"));
  }
  if (!Device) return state;
  state.Present = true;
  if (SDL_JoystickNumAxes(Device) >= 2) {
    const int x = SDL_JoystickGetAxis(Device, 0), y = SDL_JoystickGetAxis(Device, 1);
    // Stick axes run to about ±32767, so an x of -20000 counts as Left, while -10000 counts as no
    // direction.
    state.Left = x <= -AxisThreshold;
    state.Right = x >= AxisThreshold;
    state.Up = y <= -AxisThreshold;
    state.Down = y >= AxisThreshold;
  }
  if (SDL_JoystickNumHats(Device) >= 1) {
    const Uint8 hat = SDL_JoystickGetHat(Device, 0);
    // Hat and stick are combined with OR, so either one can give a direction.
    state.Left |= (hat & SDL_HAT_LEFT) != 0;
    state.Right |= (hat & SDL_HAT_RIGHT) != 0;
    state.Up |= (hat & SDL_HAT_UP) != 0;
    state.Down |= (hat & SDL_HAT_DOWN) != 0;
  }
  // Fire is held while any button is pressed.
  for (int i = 0; i < SDL_JoystickNumButtons(Device); ++i) state.Fire |= SDL_JoystickGetButton(Device, i) != 0;
  return state;
}
