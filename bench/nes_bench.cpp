// Emulated frames per second of the console running nes15 (title screen,
// then the puzzle in play), with its sound rendered at 44 100 Hz, and the
// multiple of real time that makes; the workload of
//   varnix-run --machine NES/NES.cfg --open nes15-NTSC.nes
//              --keys 100:down:Enter,106:up:Enter --frames N --bench
// without the runner around it.
//   nes_bench [frames] [nes15-NTSC.nes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "framework/virtual_keys.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_cartridge_image.h"
#include "machines/nes/nes_ines_importer.h"
#include "output/sound_device.h"

namespace {

class TKeysEnvironment : public TMachineEnvironment {
 public:
  bool IsHostKeyDown(uint16_t key) override { return key == Held; }
  uint16_t Held = 0;
};

std::string DefaultCartridge() {
  if (const char* path = std::getenv("VARNIX_TESTDATA"); path && *path)
    return std::string(path) + "/programs/nes/nes15-NTSC.nes";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/testdata/programs/nes/nes15-NTSC.nes";
}

void RunFrames(TNES& nes, int frames) {
  for (int i = 0; i < frames; ++i) {
    nes.RunFrame(nes.FrameTacts());
    nes.EndFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string path = argc > 2 ? argv[2] : DefaultCartridge();
  TKeysEnvironment environment;
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TNES"));
  auto& nes = static_cast<TNES&>(*built);
  nes.KeyboardFocus = true;
  nes.Sound()->Setup(44100, 735);
  try {
    TFileStream file(path, TFileStream::TMode::Read);
    TEmulatorNESImporter::Read(file).Insert(nes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), e.what());
    return 1;
  }
  // Past the title screen into play (Start), so the picture is the puzzle.
  RunFrames(nes, 100);
  environment.Held = vk::Return;
  RunFrames(nes, 6);
  environment.Held = 0;
  RunFrames(nes, 60);

  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  RunFrames(nes, frames);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  const double emulated = frames / 60.0;
  std::printf("NES, nes15 in play: %d frames in %.3f s (processor time %.3f s)\n", frames, seconds, cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  SetMachineEnvironment(nullptr);
  return 0;
}
