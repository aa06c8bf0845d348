// Emulated frames per second of the Pyldin-601 on its firmware with the
// system disk, waiting at UniDOS's date question (the keyboard poll, the
// 50 Hz clock, the text picture), and the multiple of real time that makes;
// the same workload as `varnix-run --machine Pyldin/Pyldin601.cfg --frames N
// --bench` with the disk in the Floppies folder.
//   pyldin_bench [frames] [folder with the Pyldin firmware] [system disk image]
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
#include "machines/pyldin/pyldin601.h"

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

std::string Shared() {
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return std::string(path) + "/..";
  return std::string(VARNIX_SOURCE_DIR) + "/../shared";
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string folder = argc > 2 ? argv[2] : Shared() + "/roms/pyldin";
  const std::string disk = argc > 3 ? argv[3] : Shared() + "/testdata/programs/pyldin/sys1.img";
  TRomEnvironment environment;
  const std::pair<const char*, const char*> files[] = {
      {"BIOS", "bios.rom"},     {"FONT", "video.rom"},    {"ROM8", "str$08.rom"}, {"ROM9", "str$09.rom"},
      {"ROMB", "str$0b.rom"}, {"ROMC", "str$0c.rom"}, {"ROMD", "str$0d.rom"}, {"ROMF", "str$0f.rom"}};
  for (const auto& [name, file] : files) {
    try {
      environment.Roms[name] = ReadWholeFile(folder + "/" + file);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cannot read %s/%s: %s\n", folder.c_str(), file, e.what());
      return 1;
    }
  }
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TPyldin601"));
  auto& machine = static_cast<TPyldin601&>(*built);
  machine.DiskSlot(0).PersistWrites = false;
  machine.InsertPyldinDisk(disk, 0);
  if (!machine.DiskSlot(0).Ready()) {
    std::fprintf(stderr, "cannot read the system disk %s\n", disk.c_str());
    return 1;
  }
  machine.Reset();
  // The BIOS, the cartridges and UniDOS from the disk, to the date question.
  for (int i = 0; i < 400; ++i) {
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
  std::printf("Pyldin-601, UniDOS date question: %d frames in %.3f s (processor time %.3f s)\n", frames, seconds,
              cpu_seconds);
  std::printf("%.0f frames per second, %.1f times real time (by processor time %.1f)\n", frames / seconds,
              emulated / seconds, emulated / cpu_seconds);
  SetMachineEnvironment(nullptr);
  return 0;
}
