#include <gtest/gtest.h>

#include "emulator/frame_pacer.h"

TEST(FramePacer, LateFramesKeepTheScheduleUnlessMoreThanAPeriodLate) {
  struct Case {
    uint64_t last, now, period;
    bool due;
    uint64_t new_last;
  } cases[] = {
      {1000000, 1025000, 20000, true, 1020000},  // 5 ms late: keeps the schedule
      {1000000, 1055000, 20000, true, 1055000},  // more than a period late: not caught up
      {1000000, 1019999, 20000, false, 1000000},
      {1000000, 1000000, 0, true, 1000000},      // paced by sound or accelerated
      {1000000, 1016667, 16666, true, 1016666},  // 60 Hz in microseconds
  };
  for (auto& c : cases) {
    TFramePacer pacer;
    pacer.LastFrame = c.last;
    EXPECT_EQ(pacer.Due(c.now, c.period), c.due) << c.now;
    EXPECT_EQ(pacer.LastFrame, c.new_last) << c.now;
  }
  EXPECT_EQ(TFramePacer::PeriodFor(50), 20000u);
  EXPECT_EQ(TFramePacer::PeriodFor(60), 16666u);
}

TEST(FramePacer, FiftyFramesASecondOnAFakeClock) {
  TFramePacer pacer;
  uint64_t frames = 0;
  for (uint64_t now = 0; now <= 2000000; now += 1000)  // checks every millisecond for two seconds
    if (pacer.Due(now, 20000)) {
      ++frames;
      pacer.UpdateSpeed(69888);
    }
  EXPECT_EQ(frames, 100u);
  EXPECT_EQ(pacer.FramesPerSecond, 50u);
  EXPECT_EQ(pacer.TactsPerSecond, 50u * 69888);
}
