// The ColecoVision running our keypad cartridge through varnix-run --bench:
// the BIOS title screen (about 560 frames of busy firmware), then the
// cartridge's frame loop. Prints the runner's report and the processor time
// the run took, which does not depend on other programs sharing the machine.
//   coleco_bench [frames]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/stream.h"
#include "tests/machines/coleco/coleco_cartridge.h"

namespace {

std::string RomPath() {
  if (const char* path = std::getenv("VARNIX_ROM_PATH"); path && *path) return path;
  return std::string(VARNIX_SOURCE_DIR) + "/../shared/roms";
}

double ChildSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const long frames = argc > 1 ? std::atol(argv[1]) : 20000;
  const std::string folder = std::filesystem::temp_directory_path().string() + "/varnix_coleco_bench_" +
                             std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> cartridge = coleco_cartridge::Build();
  WriteWholeFile(folder + "keypad.col", cartridge.data(), cartridge.size());

  const std::string command = "VARNIX_DATA=" + std::string(VARNIX_BUILD_DIR) + "/data " + VARNIX_BUILD_DIR +
                              "/varnix-run --rom-path " + RomPath() + " --machine ColecoVision --open " + folder +
                              "keypad.col --frames " + std::to_string(frames) + " --bench";
  const double before = ChildSeconds();
  std::string report;
  int status = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
    status = pclose(pipe);
  }
  const double seconds = ChildSeconds() - before;
  std::filesystem::remove_all(folder);
  if (status != 0 || report.empty()) {
    std::fprintf(stderr, "varnix-run failed: %s\n", command.c_str());
    return 1;
  }
  const double emulated = double(frames) / 50.0;
  std::printf("ColecoVision, keypad cartridge: %s", report.c_str());
  std::printf("processor time %.3f s: %.1f times real time\n", seconds, seconds > 0 ? emulated / seconds : 0.0);
  return 0;
}
