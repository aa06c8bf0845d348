// Emulated Z80 speed on the zexdoc workload: the first N tacts of zexdoc on
// the bare CP/M machine, and the same on libz80ex when it is available.
//   z80_bench [tacts] [zexdoc.com]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cpu/z80/zilog80.h"
#include "framework/stream.h"
#include "harness/cpm_harness.h"
#include "harness/cpm_z80.h"

#ifdef VARNIX_HAVE_Z80EX
#include <z80ex/z80ex.h>
#endif

namespace {

// One run's result: tacts executed, both timings and the console text collected from BDOS calls.
struct TRunResult {
  uint64_t Tacts = 0;
  double Seconds = 0;     // wall clock
  double CpuSeconds = 0;  // processor time of this program, steadier on a busy host
  std::string Console;
};

// Both clocks start on construction; Stop writes the elapsed times into a result without
// restarting them.
struct TStopwatch {
  std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
  std::clock_t Cpu = std::clock();
  void Stop(TRunResult& result) const {
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count();
    result.CpuSeconds = double(std::clock() - Cpu) / CLOCKS_PER_SEC;
  }
};

// Only Run is timed; loading the program stays outside the stopwatch.
TRunResult RunVarnix(const std::vector<uint8_t>& program, uint64_t tacts) {
  TCpmZ80 machine;
  machine.Load(program);
  TRunResult result;
  TStopwatch watch;
  machine.Run(tacts);
  watch.Stop(result);
  // A program that reached its end reports the tacts at that moment; otherwise the processor's
  // running total is reported.
  result.Tacts = machine.Finished ? machine.FinishTacts : static_cast<uint64_t>(machine.Processor->TotalTacts());
  result.Console = machine.Console;
  return result;
}

#ifdef VARNIX_HAVE_Z80EX
// The same bare machine around libz80ex: BDOS answered on the opcode fetch
// at 0005h (a RET lies there), the run ends on the fetch at 0000h.
struct TZ80exMachine {
  uint8_t Ram[0x10000] = {};
  std::string Console;
  bool Finished = false;
  Z80EX_CONTEXT* Cpu = nullptr;

  // On an opcode fetch at 0005h, the BDOS request goes to CpmBdosCall before the RET there is
  // fetched: function number from C, DE passed whole and as its low byte. A fetch at 0000h sets
  // Finished.
  static Z80EX_BYTE Read(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int m1, void* data) {
    auto* self = static_cast<TZ80exMachine*>(data);
    if (m1 && address <= 5) {
      if (address == 5) {
        uint16_t de = z80ex_get_reg(cpu, regDE);
        uint8_t c = static_cast<uint8_t>(z80ex_get_reg(cpu, regBC));
        CpmBdosCall(c, static_cast<uint8_t>(de), de, self->Ram, self->Console);
      } else if (address == 0) {
        self->Finished = true;
      }
    }
    return self->Ram[address];
  }
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* data) {
    static_cast<TZ80exMachine*>(data)->Ram[address] = value;
  }
  // Port reads return FFh, port writes are ignored, and the interrupt vector is FFh.
  static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
  static void Out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
  static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

TRunResult RunZ80ex(const std::vector<uint8_t>& program, uint64_t tacts) {
  // The 64 KB machine is allocated on the heap rather than the stack.
  auto machine = std::make_unique<TZ80exMachine>();
  TZ80exMachine& m = *machine;
  // 76h at 0000h is HALT and C9h at 0005h is RET. The word at 0006h reads FE00h, the same value as
  // the stack pointer set below.
  m.Ram[0x0000] = 0x76;
  m.Ram[0x0005] = 0xC9;
  m.Ram[0x0006] = 0x00;
  m.Ram[0x0007] = 0xFE;
  // The program loads at 0100h; main has already rejected anything that would run past 64 KB.
  std::memcpy(m.Ram + 0x100, program.data(), program.size());
  m.Cpu = z80ex_create(TZ80exMachine::Read, &m, TZ80exMachine::Write, &m, TZ80exMachine::In, &m,
                       TZ80exMachine::Out, &m, TZ80exMachine::Vector, &m);
  z80ex_set_reg(m.Cpu, regPC, 0x100);
  z80ex_set_reg(m.Cpu, regSP, 0xFE00);
  uint64_t done = 0;
  TRunResult result;
  TStopwatch watch;
  while (!m.Finished && done < tacts) done += static_cast<uint64_t>(z80ex_step(m.Cpu));
  watch.Stop(result);
  result.Tacts = done;
  result.Console = m.Console;
  // The context is destroyed while the machine it points into is still alive.
  z80ex_destroy(m.Cpu);
  return result;
}
#endif

// Emulated MHz is tacts / seconds / 1e6; for example, 2000000000 tacts in 10 s give 200.0.
void Report(const char* name, const TRunResult& r) {
  std::printf("%-10s %12llu tacts in %7.3f s = %8.1f emulated MHz (%.1f MHz by processor time)\n", name,
              static_cast<unsigned long long>(r.Tacts), r.Seconds, r.Tacts / r.Seconds / 1e6,
              r.Tacts / r.CpuSeconds / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  // strtoull gives 0 for non-numeric input, which makes both runs empty.
  uint64_t tacts = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2'000'000'000ull;
  std::string path;
  if (argc > 2) {
    path = argv[2];
  } else if (const char* folder = std::getenv("VARNIX_TESTDATA"); folder && *folder) {
    path = std::string(folder) + "/cpu/z80/zexdoc.com";
  } else {
    path = std::string(VARNIX_SOURCE_DIR) + "/../shared/testdata/cpu/z80/zexdoc.com";
  }
  std::vector<uint8_t> program;
  try {
    program = ReadWholeFile(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "z80_bench: %s\n", e.what());
    return 1;
  }
  // The program must fit between 0100h and the top of memory, which is at most 65280 bytes.
  if (program.size() > 0x10000 - 0x100) {
    std::fprintf(stderr, "z80_bench: program too large\n");
    return 1;
  }
  std::printf("zexdoc workload, first %llu tacts\n", static_cast<unsigned long long>(tacts));
  TRunResult varnix = RunVarnix(program, tacts);
  Report("TZilog80", varnix);
#ifdef VARNIX_HAVE_Z80EX
  TRunResult z80ex = RunZ80ex(program, tacts);
  Report("libz80ex", z80ex);
  // Each side is measured in tacts per second, so the ratio stays fair even when the runs stop at
  // different tact counts; above 1 means TZilog80 ran faster.
  double ratio = (varnix.Tacts / varnix.Seconds) / (z80ex.Tacts / z80ex.Seconds);
  double cpu_ratio = (varnix.Tacts / varnix.CpuSeconds) / (z80ex.Tacts / z80ex.CpuSeconds);
  std::printf("ratio      %.2f (TZilog80 / libz80ex; %.2f by processor time)\n", ratio, cpu_ratio);
  // Both saw the same program: their console output must agree up to the shorter one.
  size_t common = std::min(varnix.Console.size(), z80ex.Console.size());
  // Only the common prefix is compared, because a run that stopped earlier may have printed less.
  bool agree = varnix.Console.compare(0, common, z80ex.Console, 0, common) == 0;
  std::printf("console    %s (%zu and %zu characters)\n", agree ? "agrees" : "DIFFERS", varnix.Console.size(),
              z80ex.Console.size());
#else
  std::printf("libz80ex   not available in this build\n");
#endif
  return 0;
}
