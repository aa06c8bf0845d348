#pragma once
// When the next frame runs. Times are microseconds of a monotonic clock, so
// 60 Hz machines keep their 16 667 µs period instead of 16 ms steps.
#include <cstdint>

class TFramePacer {
 public:
  // The period of a frame rate; 0 when the sound output or acceleration paces.
  static uint64_t PeriodFor(int32_t frame_rate) { return frame_rate > 0 ? 1000000u / uint64_t(frame_rate) : 0; }

  // True when a frame is due at now. A frame late by less than one period
  // keeps the schedule; a longer delay is not caught up.
  bool Due(uint64_t now, uint64_t period) {
    if (now - LastFrame < period) return false;
    uint64_t late = now - LastFrame - period;
    if (period == 0 || late > period) late = 0;
    LastFrame = now - late;
    return true;
  }

  // Once a second: frames and tacts of the last second, for the speed line.
  bool UpdateSpeed(uint64_t tacts_this_frame) {
    ++FrameCounter;
    TactCounter += tacts_this_frame;
    if (LastFrame - LastSpeedUpdate < 1000000) return false;
    LastSpeedUpdate = LastFrame;
    FramesPerSecond = FrameCounter;
    TactsPerSecond = TactCounter;
    FrameCounter = 0;
    TactCounter = 0;
    return true;
  }

  uint64_t LastFrame = 0;
  uint64_t LastSpeedUpdate = 0;
  uint64_t FramesPerSecond = 0, TactsPerSecond = 0;

 private:
  uint64_t FrameCounter = 0, TactCounter = 0;
};
