// Emulated frames per second of the Spectrum 48K idling in BASIC (the
// editor's keyboard scan and the lazily drawn screen), and the multiple of
// real time that makes.
//   zx_bench [frames] [48.rom]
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
#include "machines/spectrum/zx_spectrum48.h"
#include "output/sound_device.h"

namespace {

// Environment that serves a single in-memory image under the ROM name "ROM".
class TRomEnvironment : public TMachineEnvironment {
 public:
  explicit TRomEnvironment(std::vector<uint8_t> rom) : Rom(std::move(rom)) {}
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    // Any other name is refused. A short image fills only the start of the buffer, and the read
    // still succeeds.
    if (name != "ROM") return false;
    std::copy(Rom.begin(), Rom.begin() + static_cast<std::ptrdiff_t>(std::min(size, Rom.size())),
              static_cast<uint8_t*>(buffer));
    return true;
  }

 private:
  std::vector<uint8_t> Rom;
};

std::string DefaultRom() {
  // The default is 48.rom under VARNIX_ROM_PATH/zx when that variable is non-empty, otherwise
  // under the shared roms beside the source tree.
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return std::string(path) + "/zx/48.rom";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/roms/zx/48.rom";
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string rom_path = argc > 2 ? argv[2] : DefaultRom();
  std::vector<uint8_t> rom;
  try {
    // An unreadable ROM ends the program with status 1 before any machine is built.
    rom = ReadWholeFile(rom_path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read %s: %s\n", rom_path.c_str(), e.what());
    return 1;
  }
  TRomEnvironment environment(std::move(rom));
  SetMachineEnvironment(&environment);
  const TMachineClass* machine_class = FindMachineClass("TZXSpectrum48");
  std::unique_ptr<TMachine> built = CreateMachine(*machine_class);
  // The cast relies on the class registered as "TZXSpectrum48" being TZXSpectrum48.
  auto& machine = static_cast<TZXSpectrum48&>(*built);
  machine.Sound()->Setup(44100, 882);
  // Past the start-up memory test, into the idle editor.
  for (int i = 0; i < 150; ++i) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const auto wall = std::chrono::steady_clock::now();
  // Processor time is measured next to wall time, because it varies less on a busy host.
  const std::clock_t cpu = std::clock();
  for (int i = 0; i < frames; ++i) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  // A fixed 50 frames per emulated second; for example, 20000 frames are 400 s of emulated time.
  const double emulated = frames / 50.0;
  std::printf("ZX Spectrum 48K, BASIC idle: %d frames in %.3f s (processor time %.3f s)\n", frames, seconds,
              cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  // The environment is unset before return; built is destroyed before environment, in reverse
  // order of declaration.
  SetMachineEnvironment(nullptr);
  return 0;
}
