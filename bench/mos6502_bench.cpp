// Emulated 6502 speed on the functional test, run the way a machine runs
// its processor: frames of Execute with the tacts rolled over between them.
// usage: mos6502_bench [6502_functional_test.bin] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cpu/mos6502/mos6502.h"
#include "framework/stream.h"
#include "harness/bare_6502.h"

static std::string DefaultImage() {
  const char* data = std::getenv("VARNIX_TESTDATA");
  std::string folder = data && *data ? data : std::string(VARNIX_SOURCE_DIR) + "/../shared/testdata";
  return folder + "/cpu/6502/6502_functional_test.bin";
}

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : DefaultImage();
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::vector<uint8_t> image;
  try {
    image = ReadWholeFile(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mos6502_bench: %s\n", e.what());
    return 1;
  }

  constexpr int32_t FrameTacts = 20000;  // a 1 MHz machine at 50 frames per second
  constexpr uint16_t Success = 0x3469;
  std::vector<double> mhz;
  for (int run = 0; run < runs; ++run) {
    TBare6502 machine;
    machine.Load(image, 0x0000);
    TMOS6502& cpu = *machine.Processor;
    cpu.PC = 0x0400;
    auto begin = std::chrono::steady_clock::now();
    // A trap is a jump to itself as well; a frame ending where the last one
    // did may be a loop in step with the frame, so one more step decides.
    uint16_t last_pc = 0xFFFF;
    while (cpu.PC != Success) {
      if (cpu.PC == last_pc) {
        cpu.Step();
        if (cpu.PC == last_pc) break;
      }
      last_pc = cpu.PC;
      cpu.RollOverTacts(FrameTacts);
      cpu.Execute(FrameTacts);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (cpu.PC != Success) {
      std::fprintf(stderr, "mos6502_bench: the functional test trapped at %04Xh\n", cpu.PC);
      return 1;
    }
    mhz.push_back(static_cast<double>(cpu.TotalTacts()) / seconds / 1e6);
    std::printf("run %d: %llu tacts in %.3f s = %.1f MHz\n", run + 1, static_cast<unsigned long long>(cpu.TotalTacts()),
                seconds, mhz.back());
  }
  std::sort(mhz.begin(), mhz.end());
  std::printf("6502 functional test: median %.1f MHz, best %.1f MHz emulated (%d runs)\n", mhz[mhz.size() / 2],
              mhz.back(), runs);
  return 0;
}
