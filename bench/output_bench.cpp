// Speed of the per-frame output work: a whole frame of the test computer
// (beam drawing, speaker, mix), the filter stage on a Spectrum-sized picture,
// and a palette rebuild through the monitor adjustment.
#include <chrono>
#include <cstdio>

#include "computer/computer.h"
#include "framework/machine_registry.h"
#include "machines/test/test_computer.h"
#include "output/distorter.h"
#include "output/draw_device.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"

namespace {

template <class F>
void Measure(const char* name, int count, const char* unit, F&& body) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %12.1f %s per second\n", name, count / seconds, unit);
}

}  // namespace

int main() {
  auto machine = CreateMachine(*FindMachineClass("TTestComputer"));
  auto& computer = static_cast<TComputer&>(*machine);
  TWaveSounder sounder(&computer);
  sounder.SetFrequency(44100);
  sounder.Apply();
  Measure("test computer frame + mix", 5000, "frames", [&] {
    computer.RunFrame(computer.FrameTacts());
    computer.EndFrame();
    computer.Sound()->Mix(false);
  });

  TEmSurface picture;
  picture.SetSize(320, 256, 8);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 320; ++x) picture.SetPixel(x, y, uint32_t((x ^ y) & 15));
  TDistorter distorter;
  distorter.SelectFilter(0);  // "Blur High": 21 weights
  Measure("filter stage 320x256, 21 weights", 200, "frames", [&] { distorter.Apply(picture); });

  computer.Display()->SetColorCount(256);
  computer.Display()->Colors.assign(256, TRgb{200, 100, 50});
  computer.Display()->SetHue(30);
  Measure("palette rebuild, 256 colours", 2000, "palettes", [&] { computer.UpdatePalette(); });
  return 0;
}
