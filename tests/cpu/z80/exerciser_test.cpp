// The standard Z80 exercisers run on the bare CP/M machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "harness/cpm_harness.h"
#include "tests/support/test_paths.h"

namespace {

struct TExerciserReport {
  bool Finished = false;
  bool Complete = false;  // the closing "Tests complete" line
  std::set<std::string> Passed, Failed;
};

// Splits the report into groups that said OK and groups that said ERROR.
TExerciserReport RunExerciser(const char* file) {
  TExerciserReport report;
  auto program = ReadTestData(std::string("cpu/z80/") + file);
  const TCpmProcessor* cpu = FindCpmProcessor("z80");
  EXPECT_NE(cpu, nullptr);
  if (!cpu || program.empty()) return report;
  TCpmResult result = cpu->Run(program, 60'000'000'000ull);
  report.Finished = result.Finished;
  std::istringstream lines(result.Console);
  std::string line;
  while (std::getline(lines, line)) {
    // The exercisers end their lines with LF CR.
    line.erase(0, line.find_first_not_of("\r"));
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("Tests complete") != std::string::npos) report.Complete = true;
    size_t dots = line.find("..");
    if (dots == std::string::npos) continue;
    std::string group = line.substr(0, dots);
    if (line.find("ERROR") != std::string::npos)
      report.Failed.insert(group);
    else if (line.find("OK") != std::string::npos)
      report.Passed.insert(group);
  }
  return report;
}

}  // namespace

TEST(Z80Exerciser, PrelimPasses) {
  auto program = ReadTestData("cpu/z80/prelim.com");
  TCpmResult result = FindCpmProcessor("z80")->Run(program, 100'000'000);
  EXPECT_TRUE(result.Finished);
  EXPECT_NE(result.Console.find("Preliminary tests complete"), std::string::npos) << result.Console;
  EXPECT_EQ(result.Console.find("ERROR"), std::string::npos) << result.Console;
}

TEST(Z80Exerciser, RunnerCommandLine) {
  std::string command = VarnixRunPath() + " --cpm z80 " + TestDataFile("cpu/z80/prelim.com");
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Preliminary tests complete"), std::string::npos) << output;
  EXPECT_NE(output.find("Tacts: "), std::string::npos) << output;
}

TEST(Z80Exerciser, ZexdocSlow) {
  TExerciserReport report = RunExerciser("zexdoc.com");
  EXPECT_TRUE(report.Finished);
  EXPECT_TRUE(report.Complete);
  EXPECT_FALSE(report.Passed.empty());
  EXPECT_TRUE(report.Failed.empty()) << "first failing group: " << *report.Failed.begin();
}

// zexall also checks the two undocumented flag bits (3 and 5). These groups
// differ because this processor defines those bits its own way, which saved
// states and machines rely on; every other group must pass.
TEST(Z80Exerciser, ZexallSlow) {
  const std::map<std::string, const char*> expected_failures = {
      {"bit n,(<ix,iy>+1)", "BIT b,(ID+d) takes bits 3 and 5 from the tested byte, not from the address"},
      {"bit n,<b,c,d,e,h,l,(hl),a>", "BIT b,(HL) takes bits 3 and 5 from the tested byte; no hidden address register"},
      {"cpd<r>", "CPD/CPDR take bits 3 and 5 from the memory byte"},
      {"cpi<r>", "CPI/CPIR take bits 3 and 5 from the memory byte"},
      {"ldd<r> (2)", "LDD/LDDR leave bits 3 and 5 unchanged"},
      {"ldi<r> (1)", "LDI/LDIR leave bits 3 and 5 unchanged"},
      {"ldi<r> (2)", "LDI/LDIR leave bits 3 and 5 unchanged"},
  };
  TExerciserReport report = RunExerciser("zexall.com");
  EXPECT_TRUE(report.Finished);
  EXPECT_TRUE(report.Complete);
  std::set<std::string> expected;
  for (auto& [group, reason] : expected_failures) expected.insert(group);
  EXPECT_EQ(report.Failed, expected);
  EXPECT_FALSE(report.Passed.empty());
}
