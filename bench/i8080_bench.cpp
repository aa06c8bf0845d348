// Emulated 8080 speed on the 8080 instruction exerciser: the whole program
// (about 24 billion tacts) on the bare CP/M machine, or as many tacts as the
// first argument says. Usage: i8080_bench [max-tacts] [path/to/8080EXM.COM]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>

#include "framework/stream.h"
#include "harness/cpm_machine_8080.h"

// Runs 8080EXM on the bare CP/M machine for at most max_tacts and times it by wall clock and
// processor clock, reporting emulated MHz as tacts per second divided by a million. It exits with
// 0 when the program finished or a tact limit was given, 1 when an unlimited run stopped
// unfinished, and 2 on any exception, such as an unreadable file.
int main(int argc, char** argv) {
  // With no argument the limit is UINT64_MAX, so the run lasts until the program finishes;
  // non-numeric text parses as 0.
  uint64_t max_tacts = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : UINT64_MAX;
  std::string path;
  if (argc > 2) {
    path = argv[2];
  } else {
    const char* folder = std::getenv("VARNIX_TESTDATA");
    path = (folder && *folder ? std::string(folder) : std::string(VARNIX_SOURCE_DIR) + "/../shared/testdata") +
           "/cpu/i8080/8080EXM.COM";
  }
  try {
    TCpmMachine8080 machine;
    machine.Load(ReadWholeFile(path));
    auto wall_start = std::chrono::steady_clock::now();
    std::clock_t cpu_start = std::clock();
    machine.Run(max_tacts);
    double cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    double wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    double tacts = double(machine.Tacts());
    std::printf("8080EXM %s: %.0f tacts in %.2f s (processor time %.2f s)\n",
                machine.Finished ? "complete" : "partial", tacts, wall_seconds, cpu_seconds);
    std::printf("Emulated 8080: %.1f MHz (%.1f MHz by processor time)\n", tacts / wall_seconds / 1e6,
                tacts / cpu_seconds / 1e6);
    return machine.Finished || max_tacts != UINT64_MAX ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "i8080_bench: %s\n", e.what());
    return 2;
  }
}
