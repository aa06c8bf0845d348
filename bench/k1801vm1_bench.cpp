// Emulated K1801VM1 speed on the BK diagnostic 791401 (instructions), run
// the way a machine runs its processor: frames of Execute with the tacts
// rolled over between them, on the bare console machine.
// usage: k1801vm1_bench [791401] [runs] [tacts per run]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/stream.h"
#include "harness/bare_vm1.h"

static std::string DefaultImage() {
  const char* data = std::getenv("VARNIX_TESTDATA");
  std::string folder = data && *data ? data : std::string(VARNIX_SOURCE_DIR) + "/../shared/testdata";
  return folder + "/cpu/pdp11/791401";
}

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : DefaultImage();
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  int64_t tacts = argc > 3 ? std::max(1LL, std::atoll(argv[3])) : 3'000'000'000LL;
  std::vector<uint8_t> image;
  try {
    image = ReadWholeFile(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "k1801vm1_bench: %s\n", e.what());
    return 1;
  }

  constexpr int32_t FrameTacts = 60000;  // the BK-0010: 3 MHz at 50 frames per second
  // Wall time is the figure; processor time tells it apart from a busy host.
  std::vector<double> mhz, cpu_mhz;
  for (int run = 0; run < runs; ++run) {
    TBareVM1 machine;
    machine.Load(image, 0);
    TK1801VM1& cpu = *machine.Processor;
    cpu.SetPC(0200);
    auto begin = std::chrono::steady_clock::now();
    std::clock_t cpu_begin = std::clock();
    while (cpu.TotalTacts() < tacts && !cpu.HaltFlag) {
      cpu.RollOverTacts(FrameTacts);
      cpu.Execute(FrameTacts);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double cpu_seconds = static_cast<double>(std::clock() - cpu_begin) / CLOCKS_PER_SEC;
    if (cpu.HaltFlag || machine.Passes == 0) {
      std::fprintf(stderr, "k1801vm1_bench: the test failed (HALT near 0%o, %d passes)\n", cpu.GetPC(), machine.Passes);
      return 1;
    }
    mhz.push_back(static_cast<double>(cpu.TotalTacts()) / seconds / 1e6);
    cpu_mhz.push_back(static_cast<double>(cpu.TotalTacts()) / cpu_seconds / 1e6);
    std::printf("run %d: %lld tacts (%d passes) in %.3f s = %.1f MHz; processor time %.3f s = %.1f MHz\n", run + 1,
                static_cast<long long>(cpu.TotalTacts()), machine.Passes, seconds, mhz.back(), cpu_seconds, cpu_mhz.back());
  }
  std::sort(mhz.begin(), mhz.end());
  std::sort(cpu_mhz.begin(), cpu_mhz.end());
  std::printf("K1801VM1 on 791401: median %.1f MHz, best %.1f MHz emulated (%d runs); by processor time median %.1f MHz\n",
              mhz[mhz.size() / 2], mhz.back(), runs, cpu_mhz[cpu_mhz.size() / 2]);
  return 0;
}
