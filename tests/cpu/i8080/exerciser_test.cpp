// The 8080 test programs on the bare CP/M machine. They ran on real chips,
// so their checksums pin down every flag, undocumented bits included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "harness/cpm_harness.h"
#include "harness/cpm_machine_8080.h"
#include "tests/support/test_paths.h"

namespace {

// Holds only the console text and whether the program reached its end.
struct TRun {
  std::string Console;
  bool Finished = false;
};

// Each run builds a fresh machine and loads the file from the cpu/i8080 test data. It then runs
// for at most max_tacts, so a program that needs longer reports Finished as false.
TRun RunProgram(const char* file, uint64_t max_tacts) {
  TCpmMachine8080 machine;
  machine.Load(ReadTestData(std::string("cpu/i8080/") + file));
  machine.Run(max_tacts);
  return {machine.Console, machine.Finished};
}

}  // namespace

TEST(Intel8080Exerciser, Tst8080) {
  // One million tacts is the budget for this program; it is the same for 8080PRE and a thousand
  // times larger for CPUTEST.
  TRun run = RunProgram("TST8080.COM", 1'000'000);
  EXPECT_TRUE(run.Finished);
  EXPECT_NE(run.Console.find("CPU IS OPERATIONAL"), std::string::npos) << run.Console;
}

TEST(Intel8080Exerciser, Preliminary) {
  TRun run = RunProgram("8080PRE.COM", 1'000'000);
  EXPECT_TRUE(run.Finished);
  EXPECT_NE(run.Console.find("8080 Preliminary tests complete"), std::string::npos) << run.Console;
}

TEST(Intel8080Exerciser, CpuTest) {
  TRun run = RunProgram("CPUTEST.COM", 1'000'000'000);
  EXPECT_TRUE(run.Finished);
  EXPECT_NE(run.Console.find("CPU TESTS OK"), std::string::npos) << run.Console;
}

TEST(Intel8080Exerciser, Exm8080Slow) {
  // Thirty billion tacts is the budget here, the largest in the file.
  TRun run = RunProgram("8080EXM.COM", 30'000'000'000);
  EXPECT_TRUE(run.Finished);
  const char* groups[] = {
      "dad <b,d,h,sp>",      "aluop nn",           "aluop <b,c,d,e,h,l,m,a>", "<daa,cma,stc,cmc>",
      "<inr,dcr> a",         "<inr,dcr> b",        "<inx,dcx> b",             "<inr,dcr> c",
      "<inr,dcr> d",         "<inx,dcx> d",        "<inr,dcr> e",             "<inr,dcr> h",
      "<inx,dcx> h",         "<inr,dcr> l",        "<inr,dcr> m",             "<inx,dcx> sp",
      "lhld nnnn",           "shld nnnn",          "lxi <b,d,h,sp>,nnnn",     "ldax <b,d>",
      "mvi <b,c,d,e,h,l,m,a>,nn", "mov <bcdehla>,<bcdehla>", "sta nnnn / lda nnnn", "<rlc,rrc,ral,rar>",
      "stax <b,d>",
  };
  // Each group name must appear followed by a period, and only the rest of that console line is
  // searched for "PASS!". A "PASS!" on a neighbouring group's line therefore cannot satisfy a
  // failed group.
  for (const char* group : groups) {
    size_t at = run.Console.find(std::string(group) + ".");
    ASSERT_NE(at, std::string::npos) << group << "\n" << run.Console;
    size_t end = run.Console.find('\n', at);
    // When the group's line is the last one and has no newline, the substring runs to the end of
    // the console.
    std::string line = run.Console.substr(at, end == std::string::npos ? std::string::npos : end - at);
    EXPECT_NE(line.find("PASS!"), std::string::npos) << line;
  }
  // The final message is checked after all groups, so a run that printed every group but not its
  // end still fails.
  EXPECT_NE(run.Console.find("Tests complete"), std::string::npos);
}

// The command-line harness reaches the same machine.
TEST(Intel8080Exerciser, VarnixRunCpm) {
  // Runs the built executable through the shell with the --cpm i8080 option and the TST8080 file.
  std::string command = VarnixRunPath() + " --cpm i8080 " + TestDataFile("cpu/i8080/TST8080.COM");
  // pclose is the deleter, so the pipe is closed on every way out of the test, including a failed
  // ASSERT.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  EXPECT_NE(output.find("CPU IS OPERATIONAL"), std::string::npos) << output;
  // The command-line output must also report the tact count with the "Tacts: " label.
  EXPECT_NE(output.find("Tacts: "), std::string::npos) << output;
}

// A file too long for the memory below the BDOS entry is refused with a message.
TEST(Intel8080Exerciser, HarnessRefusesOversizedProgram) {
  // The processor is looked up by the name "I8080".
  const TCpmProcessor* cpu = FindCpmProcessor("I8080");
  ASSERT_NE(cpu, nullptr);
  // FF00h zero bytes loaded at 0100h would reach 10000h, so the run is refused with a message and
  // never finishes.
  TCpmResult result = cpu->Run(std::vector<uint8_t>(0xFF00, 0x00), 1'000'000);
  EXPECT_FALSE(result.Finished);
  EXPECT_NE(result.Console.find("does not fit"), std::string::npos) << result.Console;
  // RET at 0100h returns to 0000h, which ends the run as under CP/M.
  result = cpu->Run({0xC9}, 1'000'000);
  EXPECT_TRUE(result.Finished);
  // A RET costs 10 tacts, and the total is exactly that.
  EXPECT_EQ(result.Tacts, 10u) << "the RET; the trap at 0000h is not counted";
}
