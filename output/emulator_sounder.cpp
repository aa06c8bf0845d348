/*
 * Supplies the sounder base's device lookup and per-frame sample count, and the ordered registry
 * of sound-output classes that TSounderRegistration fills and FindSounderClass searches.
 */
#include "output/emulator_sounder.h"

#include <algorithm>

#include "framework/machine.h"
#include "framework/text_util.h"
#include "output/draw_device.h"
#include "output/sound_device.h"

TEmulatorSounder::TEmulatorSounder(TMachine* machine)
    : Display(machine ? machine->FindDevice<TDrawDevice>() : nullptr),
      Sound(machine ? machine->FindDevice<TSoundDevice>() : nullptr) {}

int32_t TEmulatorSounder::FrameSamplesFor(int32_t rate) const {
  int32_t frame_rate = Display ? Display->FrameRate() : 50;
  if (frame_rate <= 0) frame_rate = 50;
  // Rounds up: 22050 Hz at 60 frames gives (22050 + 59) / 60 = 368; without a display, or with a
  // frame rate of 0 or less, 50 frames are assumed.
  return (rate + frame_rate - 1) / frame_rate;
}

static std::vector<TSounderClass>& Sounders() {
  static std::vector<TSounderClass> classes;
  return classes;
}

void RegisterSounderClass(const TSounderClass& sounder_class, int position) {
  auto& r = Sounders();
  // A negative position or one past the end appends, and a position equal to the size also ends up
  // last.
  if (position < 0 || position > static_cast<int>(r.size()))
    r.push_back(sounder_class);
  else
    r.insert(r.begin() + position, sounder_class);
}

void UnregisterSounderClass(const std::string& name) {
  auto& r = Sounders();
  r.erase(std::remove_if(r.begin(), r.end(), [&](const TSounderClass& c) { return c.Name == name; }), r.end());
}

const std::vector<TSounderClass>& SounderClasses() { return Sounders(); }

const TSounderClass* FindSounderClass(const std::string& name) {
  for (auto& c : Sounders())
    if (SameText(c.Name, name)) return &c;
  return nullptr;
}
