// Real Radio-86RK programs load through the RK importer, show their rows in
// the loading window and, started, put up their first screens.
#include <gtest/gtest.h>

#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "tests/machines/radio86/rk_test_support.h"

namespace {

struct TProgramCase {
  const char* File;
  const char* FirstScreen;
  // A question before it, answered by typing (none: empty).
  const char* Question;
  const char* Answer;
};

const TProgramCase Programs[] = {
    {"programs/rk86/PITON.RK", "*** ПИТОН ***", "", ""},
    {"programs/rk86/CHUDOV.RK", "!**! ЧУДОВИЩЕ !**!", "", ""},
    // Life asks for the character of a living cell before its instructions.
    {"programs/rk86/LIFE.RKR", "ИНСТРУКЦИИ НУЖНЫ? Д/Н", "НАЖМИТЕ КЛАВИШУ СИМВОЛА КЛЕТКИ ЖИЗНИ:", "*"},
};

class RKPrograms : public testing::TestWithParam<TProgramCase> {};

TEST_P(RKPrograms, LoadAndRun) {
  TRKBench bench("RK86/RK86.cfg");
  ASSERT_TRUE(bench.RunUntil("-->", 200));
  const TProgramCase& c = GetParam();
  ASSERT_TRUE(bench.Open(TestDataFile(c.File)));
  if (*c.Question) {
    ASSERT_TRUE(bench.RunUntil(c.Question, 1000)) << bench.Screen();
    bench.Type(c.Answer);
  }
  EXPECT_TRUE(bench.RunUntil(c.FirstScreen, 500)) << bench.Screen();
}

INSTANTIATE_TEST_SUITE_P(RK86, RKPrograms, testing::ValuesIn(Programs));

std::vector<std::string> Values(const std::vector<TSpecialOpenFile::TLine>& lines, const std::string& label) {
  for (const auto& line : lines)
    if (line.Label == label) return line.Values;
  return {};
}

TEST(RKImporter, PitonShowsItsAddressesAndLoadsOnlyOnLoad) {
  TRKBench bench("RK86/RK86.cfg");
  bench.Run(50);
  bench.Host.Answer = TSpecialOpenFile::TAnswer::None;
  const uint16_t pc = static_cast<uint16_t>(bench.Machine->FindDevice<TIntel8080>()->PC);
  ASSERT_TRUE(bench.Open(TestDataFile("programs/rk86/PITON.RK")));
  ASSERT_EQ(bench.Host.Dialogs.size(), 1u);
  const auto& rows = bench.Host.Dialogs[0];
  EXPECT_EQ(Values(rows, "SSOFBeginAddress"), std::vector<std::string>{"$1100"});
  EXPECT_EQ(Values(rows, "SSOFEndAddress"), std::vector<std::string>{"$1289"});
  EXPECT_EQ(Values(rows, "SSOFBlockSize"), std::vector<std::string>{"$018A"});
  EXPECT_EQ(Values(rows, "SSOFStartAddress"), std::vector<std::string>{"$1100"});
  EXPECT_EQ(Values(rows, "SLabelFileName"), std::vector<std::string>{"PITON.RK"});
  // Cancel loads nothing.
  auto* memory = bench.Machine->FindDevice<TMemory>();
  EXPECT_NE(memory->GetByte(0x1100), 0x21);
  bench.Host.Answer = TSpecialOpenFile::TAnswer::Load;
  ASSERT_TRUE(bench.Open(TestDataFile("programs/rk86/PITON.RK")));
  const std::vector<uint8_t> file = ReadTestData("programs/rk86/PITON.RK");
  for (size_t i = 4; i < 4 + 0x18A; ++i) ASSERT_EQ(memory->GetByte(0x1100 + int32_t(i) - 4), file[i]) << i;
  EXPECT_EQ(bench.Machine->FindDevice<TIntel8080>()->PC, pc) << "Load does not start the program";
}

// Opened on a machine fresh from reset (as "varnix-run --open" does), the
// program starts once the monitor has set up the screen, not before.
TEST(RKImporter, ProgramOpenedAtPowerOnStartsAfterTheMonitor) {
  TRKBench bench("RK86/RK86.cfg");
  ASSERT_TRUE(bench.Open(TestDataFile("programs/rk86/PITON.RK")));
  EXPECT_TRUE(bench.RunUntil("*** ПИТОН ***", 300)) << bench.Screen();
}

}  // namespace
