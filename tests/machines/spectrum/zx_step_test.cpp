// Trace on a machine with a frame interrupt: each step-mode slice of one
// tact runs exactly one instruction, also across the frame's start.
#include <gtest/gtest.h>

#include "cpu/z80/zilog80.h"
#include "tests/machines/spectrum/zx_test_support.h"

TEST(ZXStep, TraceRunsOneInstructionPerSlice) {
  TZXBench bench("ZX/Spectrum48.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(100);  // BASIC idles in its key loop with interrupts on
  TZilog80& cpu = *bench.Machine->Processor();
  bench.Machine->SetStepMode(true);
  bench.Machine->SetStepTacts(1);
  int frame_starts = 0;
  for (int step = 0; step < 20000; ++step) {
    int64_t before = cpu.TotalTacts(), global_before = cpu.GlobalTacts;
    uint8_t r_before = cpu.GetR();
    bench.Driver.RunOneFrame();
    int64_t spent = cpu.TotalTacts() - before;
    // One instruction: 4 to 23 tacts; an accepted interrupt adds its
    // response (at most 19 more) and happens only when a frame starts.
    ASSERT_GE(spent, 4) << "step " << step;
    ASSERT_LE(spent, 23 + 19) << "step " << step;
    // Each opcode fetch counts in R: none more than a prefixed instruction
    // and an interrupt response (HALT waits without fetching).
    uint8_t fetched = uint8_t((cpu.GetR() - r_before) & 0x7F);
    ASSERT_LE(fetched, 3) << "step " << step;
    if (cpu.GlobalTacts != global_before) ++frame_starts;  // rolled over: a frame started
  }
  EXPECT_GE(frame_starts, 1) << "20000 slices pass at least one frame start with its interrupt";
}
