#include <gtest/gtest.h>

#include "tests/machines/c64/c64_test_support.h"

TEST(Commodore64, ProbeBoot) {
  for (const char* set : {OriginalSet, OpenRomsSet}) {
    TC64Bench bench(set);
    ASSERT_NE(bench.Machine, nullptr);
    for (int i = 0; i < 6; ++i) {
      bench.Run(60);
      std::printf("---- %s after %d s PC=%04X\n%s", set, i + 1, bench.Machine->Processor()->PC, JoinLines(bench.Machine->ScreenText()).c_str());
    }
  }
}
