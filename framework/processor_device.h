#pragma once
// Base of every processor: the tact counters of the machine clock and eight
// periodic timers that machines use to raise interrupts.
#include <cstdint>

#include "framework/device.h"

class TProcessorDevice : public TDevice {
 public:
  using TDevice::TDevice;

  // Runs whole instructions while LocalTacts is below the target.
  virtual void Execute(int32_t target) {}

  void AddTacts(int32_t n) { LocalTacts += n; }
  // Carries the previous frame's overshoot into the new frame.
  void RollOverTacts(int32_t frame_tacts);
  // True once per whole period of total tacts; the timer snaps to the last multiple.
  bool TimerElapsed(int index, int64_t period);
  int64_t TotalTacts() const { return GlobalTacts + static_cast<int64_t>(LocalTacts); }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  int32_t LocalTacts = 0;
  int64_t GlobalTacts = 0;
  int64_t TimerCounter[8] = {};
};
