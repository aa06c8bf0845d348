// The BK diagnostics on the bare console machine: 791401 (instructions)
// and 791404 (interrupts and traps).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cpu/k1801vm1/k1801vm1.h"
#include "harness/bare_vm1.h"
#include "tests/support/test_paths.h"

namespace {

struct TDiagnosticRun {
  TBareVM1::TResult Result;
  std::string Console;
  int Passes = 0;
};

TDiagnosticRun RunDiagnostic(const char* name, uint32_t jump_to_register_trap = TK1801VM1::PendingReserved) {
  TBareVM1 machine;
  machine.Load(ReadTestData(std::string("cpu/pdp11/") + name), 0);
  machine.Processor->JumpToRegisterTrap = jump_to_register_trap;
  machine.Processor->SetPC(0200);
  TDiagnosticRun run;
  run.Result = machine.Run(3, 1'000'000'000);
  run.Console = machine.Console;
  run.Passes = machine.Passes;
  return run;
}

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

}  // namespace

TEST(K1801VM1Diagnostic, Instructions791401Slow) {
  TDiagnosticRun run = RunDiagnostic("791401");
  EXPECT_EQ(run.Result.Reason, TBareVM1::TStop::Passes) << "stopped at 0" << std::oct << run.Result.PC;
  EXPECT_EQ(run.Console, Repeat("\r\n\016k prohod", 3));
}

// JMP and JSR with a register operand trap to 010 here, where the chip
// traps to 04; 791404 checks that with JMP R0 at 006346, and its vector
// 010 leads to the HALT at 012.
TEST(K1801VM1Diagnostic, InterruptsAndTraps791404StopsAtTheJumpToARegisterSlow) {
  TDiagnosticRun run = RunDiagnostic("791404");
  EXPECT_EQ(run.Result.Reason, TBareVM1::TStop::Halt);
  EXPECT_EQ(run.Result.PC, 012);
  EXPECT_EQ(run.Console, "");
}

// With the chip's trap to 04 for those jumps, every test of 791404 passes.
TEST(K1801VM1Diagnostic, InterruptsAndTraps791404WithTheChipsJumpTrapSlow) {
  TDiagnosticRun run = RunDiagnostic("791404", TK1801VM1::PendingHalt);
  EXPECT_EQ(run.Result.Reason, TBareVM1::TStop::Passes) << "stopped at 0" << std::oct << run.Result.PC;
  // The interrupt tests send NUL bytes, and the pass message goes out with
  // a tail " \004 " and its terminating NUL (the run stops before the last tail).
  std::string console = run.Console;
  console.erase(std::remove(console.begin(), console.end(), '\0'), console.end());
  EXPECT_EQ(console, Repeat("\r\nK pPOXOd \004 ", 2) + "\r\nK pPOXOd");
}
