// Emulated frames per second of the Commodore 64 on its original firmware,
// idling at the READY. prompt (the editor's keyboard scan, the blinking
// cursor, one picture in nine drawn), and the multiple of real time that
// makes; the same workload as `varnix-run --machine C64/Commodore64.cfg
// --frames N --bench`.
//   c64_bench [frames] [folder with basic.901226-01.bin, characters.901225-01.bin, kernal.901227-03.bin]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/c64/commodore64.h"

namespace {

class TRomEnvironment : public TMachineEnvironment {
 public:
  std::map<std::string, std::vector<uint8_t>> Roms;
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    auto found = Roms.find(name);
    if (found == Roms.end()) return false;
    std::copy_n(found->second.begin(), std::min(size, found->second.size()), static_cast<uint8_t*>(buffer));
    return true;
  }
};

std::string DefaultFolder() {
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return std::string(path) + "/c64/commodore";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/roms/c64/commodore";
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 30000;
  const std::string folder = argc > 2 ? argv[2] : DefaultFolder();
  TRomEnvironment environment;
  const std::pair<const char*, const char*> files[] = {
      {"BASIC", "basic.901226-01.bin"}, {"CHARS", "characters.901225-01.bin"}, {"KERNEL", "kernal.901227-03.bin"}};
  for (const auto& [name, file] : files) {
    try {
      environment.Roms[name] = ReadWholeFile(folder + "/" + file);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot read %s/%s: %s\n", folder.c_str(), file, e.what());
      return 1;
    }
  }
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TCommodore64"));
  auto& machine = static_cast<TCommodore64&>(*built);
  // Past the memory test, to the prompt.
  for (int i = 0; i < 300; ++i) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  int64_t tacts = 0;
  for (int i = 0; i < frames; ++i) {
    tacts += machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  const double emulated = double(tacts) / machine.Frequency();
  std::printf("Commodore 64, READY. prompt: %d frames in %.3f s (processor time %.3f s)\n", frames, seconds,
              cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  SetMachineEnvironment(nullptr);
  return 0;
}
