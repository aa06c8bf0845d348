// Every model boots its real monitor to the prompt, read back from screen
// memory as KOI-7 text, and answers its monitor's dump command with the
// bytes of its ROM.
#include <gtest/gtest.h>

#include "tests/machines/radio86/rk_test_support.h"

namespace {

struct TBootCase {
  const char* Description;
  const char* Banner;
  const char* Prompt;
  const char* DumpCommand;
  const char* DumpAnswer;
};

const TBootCase BootCases[] = {
    {"RK86/RK86.cfg", "РАДИО-86РК", "-->", "DF800,F80F\n", "C3 36 F8 C3 63 FE"},
    {"RK86/Microsha.cfg", "- МИКРОША -", "->", "DF800,F80F\n", "C3 1B F8 C3 D0 FE"},
    {"RK86/Partner.cfg", "ПАРТНЕР-01.01 (В.03)", ":->", "DF800,F80F\n", "C3 60 F8 C3 7B FD"},
    {"RK86/Apogee.cfg", "АПОГЕЙ БК-01", "==>", "DF800,F80F\n", "C3 36 F8 C3 61 FE"},
    // The monitor keeps a Latin M and O in its Cyrillic name.
    {"RK86/Micro80.cfg", "*MИКРO/80* MONITOR", ">", "DF800,F80F\n", "C3 1B F8 C3 41 FF"},
};

class RadioBoot : public testing::TestWithParam<TBootCase> {};

TEST_P(RadioBoot, ShowsBannerAndPrompt) {
  const TBootCase& c = GetParam();
  TRKBench bench(c.Description);
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(100);
  const std::string screen = bench.Screen();
  std::cout << screen;
  EXPECT_NE(screen.find(c.Banner), std::string::npos) << screen;
  EXPECT_NE(screen.find(c.Prompt), std::string::npos) << screen;
}

TEST_P(RadioBoot, DumpsTheMonitor) {
  const TBootCase& c = GetParam();
  TRKBench bench(c.Description);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntil(c.Prompt, 200)) << bench.Screen();
  bench.Run(10);
  bench.Type(c.DumpCommand);
  bench.Run(50);
  std::cout << bench.Screen();
  EXPECT_NE(bench.Screen().find(c.DumpAnswer), std::string::npos) << bench.Screen();
}

INSTANTIATE_TEST_SUITE_P(Models, RadioBoot, testing::ValuesIn(BootCases));

}  // namespace
