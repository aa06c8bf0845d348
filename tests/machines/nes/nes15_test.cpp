// nes15, a fifteen-puzzle cartridge whose font keeps its letters at their
// ASCII codes: the title screen, play begun with Start, and the title
// again after the console's reset.
#include <gtest/gtest.h>

#include "framework/virtual_keys.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {
bool Shows(TNESBench& bench, const std::string& text) { return bench.Screen().find(text) != std::string::npos; }
}  // namespace

TEST(NES15, TitleThenPlayThenTitleAfterReset) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.Open(TestDataFile("programs/nes/nes15-NTSC.nes")));
  bench.Run(120);
  const std::string title = bench.Screen();
  EXPECT_NE(title.find("MATHEW BRENAMAN"), std::string::npos) << title;
  EXPECT_EQ(title.find("MOVES-"), std::string::npos) << title;

  bench.Tap(vk::Return);
  bench.Run(60);
  EXPECT_TRUE(Shows(bench, "MOVES-")) << bench.Screen();

  bench.Machine->Reset();
  bench.Run(120);
  EXPECT_TRUE(Shows(bench, "MATHEW BRENAMAN")) << bench.Screen();
  EXPECT_FALSE(Shows(bench, "MOVES-")) << bench.Screen();
}
