// Emulated frames per second of the Vector-06C on its 2 KB boot loader
// (the title drawn, the loader polling the floppy controller), and the
// multiple of real time that makes.
//   vector06c_bench [frames] [boots.bin]
#include <algorithm>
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
#include "machines/vector06c/vector06c.h"
#include "output/sound_device.h"

namespace {

class TMonitorEnvironment : public TMachineEnvironment {
 public:
  explicit TMonitorEnvironment(std::vector<uint8_t> monitor) : Monitor(std::move(monitor)) {}
  // Copies at most the buffer size. A shorter file leaves the rest of the buffer untouched, and
  // the read still reports success.
  bool ReadMonitorFile(void* buffer, size_t size) override {
    std::copy(Monitor.begin(), Monitor.begin() + static_cast<std::ptrdiff_t>(std::min(size, Monitor.size())),
              static_cast<uint8_t*>(buffer));
    return true;
  }

 private:
  std::vector<uint8_t> Monitor;
};

std::string DefaultMonitor() {
  // The default is boots.bin under VARNIX_ROM_PATH/vector when that variable is non-empty,
  // otherwise under the shared roms beside the source tree.
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return std::string(path) + "/vector/boots.bin";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/roms/vector/boots.bin";
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string path = argc > 2 ? argv[2] : DefaultMonitor();
  std::vector<uint8_t> monitor;
  try {
    // An unreadable file ends the program with status 1 before any machine exists.
    monitor = ReadWholeFile(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), e.what());
    return 1;
  }
  TMonitorEnvironment environment(std::move(monitor));
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TVector06C"));
  // The cast relies on the class registered as "TVector06C" being TVector06C.
  auto& machine = static_cast<TVector06C&>(*built);
  machine.Sound()->Setup(44100, 882);
  for (int i = 0; i < 50; ++i) {  // the title is on the screen after this
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const auto wall = std::chrono::steady_clock::now();
  // Processor time is measured alongside wall time, because it varies less when the host is busy.
  const std::clock_t cpu = std::clock();
  for (int i = 0; i < frames; ++i) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  const double cpu_seconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  // A fixed 50 frames per emulated second; for example, 20000 frames are 400 s of emulated time.
  const double emulated = frames / 50.0;
  std::printf("Vector-06C, boot loader: %d frames in %.3f s (processor time %.3f s)\n", frames, seconds, cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  // The environment is unset before return; built is destroyed first, since locals are destroyed
  // in reverse order.
  SetMachineEnvironment(nullptr);
  return 0;
}
