#pragma once
// The 8253 programmable interval timer: three 16-bit down counters clocked
// at InputFrequency. The counters are run lazily: the machine calls
// AdvanceTo with the processor's time before every access, and FinishFrame
// at the end of each frame.
#include <array>
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/device.h"

class TIntel8253 : public TDevice {
 public:
  static constexpr int32_t DefaultInputFrequency = 2000000;

  struct TCounter {
    uint16_t Counter = 0;          // current count
    uint16_t StartCounter = 0;     // count written by the program
    uint16_t BufferedCounter = 0;  // count held by the latch command
    bool BCD = false;              // four BCD digits instead of binary
    uint8_t Mode = 0;              // 0..7
    // Write sequence: 0 low byte only, 1 high byte only, 2 low then high
    // (low expected), 3 high expected.
    int32_t SetMode = 2;
    // Read sequence: 0 low only, 1 high only, 2 low then high (low next),
    // 3 high next, 4 latched low next, 5 latched high next.
    int32_t GetMode = 2;
    bool OutValue = false;
    bool Counting = false;
  };

  TIntel8253(TMachine* machine, std::string name);

  // Counter n = 0..2.
  void WriteCounter(int32_t n, uint8_t value);
  uint8_t ReadCounter(int32_t n);
  void WriteControl(uint8_t value);
  uint8_t ReadControl() const { return 0; }
  // By address bits 1..0: the three counters, then the control word.
  uint8_t Read(int32_t address) { return (address & 3) == 3 ? ReadControl() : ReadCounter(address & 3); }
  void Write(int32_t address, uint8_t value) {
    if ((address & 3) == 3)
      WriteControl(value);
    else
      WriteCounter(address & 3, value);
  }

  // Runs the counters up to `time` of the frame, counted in units of
  // 1 / time_base seconds (the processor's LocalTacts and the machine clock).
  void AdvanceTo(int32_t time, int32_t time_base);
  // Runs the counters to the end of the frame (machines pass 1 and the
  // display's frame rate) and starts the next frame at clock 0.
  void FinishFrame(int32_t time, int32_t time_base);

  const TCounter& Channel(int32_t n) const { return Counters[static_cast<size_t>(n)]; }
  int64_t ClockPosition() const { return Clocks; }

  // Input clocks per second; machines set it right after creating the timer.
  int32_t InputFrequency = DefaultInputFrequency;
  // The three output levels after every advance and control write.
  TCallback<void(bool out0, bool out1, bool out2)> OnOutputs;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 protected:
  // The input clock of a moment of the frame.
  int64_t ClockAt(int64_t time, int64_t time_base) const;
  // Advances every counter to this input clock of the frame (never back).
  bool AdvanceToClock(int64_t clock);
  void ResetClock() { Clocks = 0; }
  void NotifyOutputs() { OnOutputs(Counters[0].OutValue, Counters[1].OutValue, Counters[2].OutValue); }

 private:
  static void Advance(TCounter& counter, int64_t clocks);
  void Latch(TCounter& counter);

  std::array<TCounter, 3> Counters{};
  int64_t Clocks = 0;  // input clocks already run in this frame
};
