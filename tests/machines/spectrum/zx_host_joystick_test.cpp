// The first host joystick reaches the Spectrum's Kempston and Fuller ports
// beside the cursor keys.
#include <gtest/gtest.h>

#include "framework/machine_environment.h"
#include "framework/virtual_keys.h"
#include "machines/spectrum/zx_spectrum48.h"

namespace {

class TJoystickEnvironment : public TMachineEnvironment {
 public:
  THostJoystick HostJoystick() override { return Pad; }
  bool IsHostKeyDown(uint16_t key) override { return key == HeldKey; }
  THostJoystick Pad;
  uint16_t HeldKey = 0;
};

struct TCase {
  const char* Name;
  THostJoystick Pad;
  uint16_t HeldKey;
  uint8_t Kempston;  // port 1Fh: fire, up, down, left, right in bits 4..0
  uint8_t Fuller;    // port 7Fh, active low
};

}  // namespace

TEST(ZXHostJoystick, KempstonAndFullerPortsReflectTheHostJoystick) {
  const TCase cases[] = {
      {"no joystick", {}, 0, 0x00, 0xFF},
      {"right", {true, false, true, false, false, false}, 0, 0x01, 0xF7},
      {"left and fire", {true, true, false, false, false, true}, 0, 0x12, 0x7B},
      {"up and down", {true, false, false, true, true, false}, 0, 0x0C, 0xFC},
      {"pad up with the left cursor key", {true, false, false, true, false, false}, vk::Left, 0x0A, 0xFA},
  };
  TJoystickEnvironment environment;
  SetMachineEnvironment(&environment);
  {
    TZXSpectrum48 machine;
    machine.AfterConstruction();
    machine.KeyboardFocus = true;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      environment.Pad = c.Pad;
      environment.HeldKey = c.HeldKey;
      machine.RunFrame(machine.Frequency() / 50);  // the frame start samples the joysticks
      EXPECT_EQ(machine.ReadPort(0x001F), c.Kempston);
      EXPECT_EQ(machine.ReadPort(0x007F), c.Fuller);
    }
  }
  SetMachineEnvironment(nullptr);
}
