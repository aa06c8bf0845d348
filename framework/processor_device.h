#pragma once
// Base of every processor: the tact counters of the machine clock and eight
// periodic timers that machines use to raise interrupts.
#include <cstdint>

#include "framework/device.h"

class TProcessorDevice : public TDevice {
 public:
  // The largest GlobalTacts a document may set: far below the type's limit.
  static constexpr int64_t MaxGlobalTacts = int64_t(1) << 62;

  using TDevice::TDevice;

  // Runs whole instructions while LocalTacts is below the target; the loop
  // asks Running, so the frame bound holds for every processor.
  virtual void Execute(int32_t target) {}
  // The condition of every Execute loop: the clock is below the target and
  // the slice's instruction budget is not spent. The computer base sets the
  // budget for each slice, so a clock set back again and again (a fault, a
  // corrupt state) cannot keep a frame running; outside slices it is unlimited.
  bool Running(int32_t target) { return LocalTacts < target && InstructionBudget-- > 0; }
  static constexpr int64_t Unlimited = INT64_MAX;
  int64_t InstructionBudget = Unlimited;

  void AddTacts(int32_t n) { LocalTacts += n; }
  // Carries the previous frame's overshoot into the new frame.
  void RollOverTacts(int32_t frame_tacts);
  // True once per whole period of total tacts; the timer snaps to the last multiple.
  bool TimerElapsed(int index, int64_t period);
  int64_t TotalTacts() const { return GlobalTacts + static_cast<int64_t>(LocalTacts); }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  // Brings every counter into its range (see the definition).
  void LoadState(TQrReader& reader) override;

  int32_t LocalTacts = 0;
  int64_t GlobalTacts = 0;
  int64_t TimerCounter[8] = {};
};
