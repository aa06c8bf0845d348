// Emulated frames per second of the Agat-7 and the Agat-9 on their own
// firmware, idling at the monitor's prompt (the keyboard loop, the text
// screen unchanged and not drawn again) and then on the Agat-7's system
// disk's title (the disk animation redrawing its picture), with the
// multiple of real time that makes; the monitor workload is the same as
// `varnix-run --machine Agat/Agat7.cfg --keys 100:down:F9,103:up:F9 --frames N --bench`.
//   agat_bench [frames] [folder with the firmware] [system disk]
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
#include "framework/virtual_keys.h"
#include "machines/agat/agat7.h"
#include "machines/agat/agat_floppy.h"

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

std::string Shared(const char* env, const char* fallback) {
  if (const char* path = std::getenv(env); path && *path) return path;
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/" + fallback;
}

void Frame(TAgat7& machine, int64_t& tacts) {
  tacts += machine.RunFrame(machine.FrameTacts());
  machine.EndFrame();
}

// Runs the frames and prints the speed.
void Measure(const char* what, TAgat7& machine, int frames) {
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  int64_t tacts = 0;
  for (int i = 0; i < frames; ++i) Frame(machine, tacts);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  const double emulated = double(tacts) / machine.Frequency();
  std::printf("%s: %d frames in %.3f s (processor time %.3f s)\n", what, frames, seconds, cpu_seconds);
  std::printf("  %.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string folder = argc > 2 ? argv[2] : Shared("VARNIX_ROM_PATH", "roms") + "/agat";
  const std::string disk = argc > 3 ? argv[3] : Shared("VARNIX_TESTDATA", "testdata") + "/programs/agat/ikp7.DSK";
  struct TModel {
    const char* Class;
    const char* Rom;
    const char* Font;
  };
  for (const TModel& model : {TModel{"TAgat7", "MONITOR7.ROM", "AGATHE7.FNT"}, TModel{"TAgat9", "monitor9.rom", "AGATHE9.FNT"}}) {
    TRomEnvironment environment;
    try {
      environment.Roms["ROM"] = ReadWholeFile(folder + "/" + model.Rom);
      environment.Roms["FONT"] = ReadWholeFile(folder + "/" + model.Font);
      environment.Roms["FLOPPY1M"] = ReadWholeFile(folder + "/TEAC.ROM");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot read the firmware in %s: %s\n", folder.c_str(), e.what());
      return 1;
    }
    SetMachineEnvironment(&environment);
    {
      std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass(model.Class));
      auto& machine = static_cast<TAgat7&>(*built);
      int64_t tacts = 0;
      // The controller waits for a disk; F9 leads into the monitor.
      for (int i = 0; i < 100; ++i) Frame(machine, tacts);
      uint16_t key = vk::F1 + 8;
      machine.KeyDown(key, 0);
      for (int i = 0; i < 50; ++i) Frame(machine, tacts);
      Measure((std::string(model.Class) + ", monitor prompt").c_str(), machine, frames);
      if (std::string(model.Class) == "TAgat7") {
        machine.Reset();
        machine.Floppy()->InsertImage(0, disk);
        if (machine.Floppy()->Image(0).Empty()) {
          std::fprintf(stderr, "cannot read the disk %s\n", disk.c_str());
        } else {
          for (int i = 0; i < 700; ++i) Frame(machine, tacts);
          Measure("TAgat7, system disk title", machine, frames / 4);
        }
      }
    }
    SetMachineEnvironment(nullptr);
  }
  return 0;
}
