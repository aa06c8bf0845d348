// Emulated frames per second of the BK-0010-01 and the BK-0011M on their
// real firmware, idling at BASIC's Ok prompt, and the multiple of real time
// that makes; the same workload as `varnix-run --machine BK/BK0010-01.cfg
// --frames N --bench` (and BK/BK0011M.cfg).
//   bk_bench [frames] [folder with the BK firmware]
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
#include "machines/bk/bk0010.h"

namespace {

// Measures how fast the BK-0010-01 and the BK-0011M emulate while idling at BASIC's prompt. main
// builds one TRomEnvironment per model, each holding firmware images made by joining files end to
// end. Measure installs that environment, creates the machine by class name, resets it and runs
// 300 frames untimed. It then times the requested frames by wall clock and by processor clock, and
// clears the environment. The environment has to stay installed while the machine is created and
// run, because ReadRomFile serves the images by name.
class TRomEnvironment : public TMachineEnvironment {
 public:
  std::map<std::string, std::vector<uint8_t>> Roms;
  // Copies min(size, stored length) bytes, so a shorter image leaves the rest of the buffer as it
  // was. An unknown name returns false.
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    auto found = Roms.find(name);
    if (found == Roms.end()) return false;
    std::copy_n(found->second.begin(), std::min(size, found->second.size()), static_cast<uint8_t*>(buffer));
    return true;
  }
};

std::string DefaultFolder() {
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return std::string(path) + "/bk";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/roms/bk";
}

// Files are appended in the order given, so the list order is the order of the bytes in the image;
// an unreadable file throws, and main catches it.
std::vector<uint8_t> Compose(const std::string& folder, const std::vector<std::string>& files) {
  std::vector<uint8_t> image;
  for (const std::string& file : files) {
    const std::vector<uint8_t> part = ReadWholeFile(folder + "/" + file);
    image.insert(image.end(), part.begin(), part.end());
  }
  return image;
}

int Measure(const char* title, const char* class_name, TRomEnvironment& environment, int frames) {
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass(class_name));
  auto& machine = static_cast<TBK0010&>(*built);
  machine.Reset();
  // These frames let the firmware boot to the Ok prompt, so the timed frames measure only the idle
  // loop.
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
  // Emulated seconds are tacts divided by the machine's frequency; dividing by wall or processor
  // seconds gives the multiple of real time.
  const double emulated = double(tacts) / machine.Frequency();
  std::printf("%s, Ok prompt: %d frames in %.3f s (processor time %.3f s)\n", title, frames, seconds, cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  SetMachineEnvironment(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string folder = argc > 2 ? argv[2] : DefaultFolder();
  TRomEnvironment bk0010, bk0011m;
  try {
    bk0010.Roms["ROM"] = Compose(folder, {"monit10.rom", "basic10_1.rom", "basic10_2.rom", "basic10_3.rom"});
    bk0011m.Roms["ROM"] = Compose(folder, {"b11m_bos.rom", "basic11m_0.rom", "basic11m_1.rom", "b11m_ext.rom"});
    // Only the BK-0011M is given a DISKDRV image.
    bk0011m.Roms["DISKDRV"] = Compose(folder, {"disk_327.rom"});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read the BK firmware in %s: %s\n", folder.c_str(), e.what());
    return 1;
  }
  Measure("BK-0010-01", "TBK0010", bk0010, frames);
  Measure("BK-0011M", "TBK0011M", bk0011m, frames);
  return 0;
}
