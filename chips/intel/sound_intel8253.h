#pragma once
// An 8253 whose three outputs are sound sources: each output level is
// written into its own buffer of the machine's sound device, one sample at
// a time. The machine calls SoundAdvanceTo before every timer access and
// SoundFinishFrame at the end of each frame. The counters follow emulated
// time whether or not samples are being made, so a program that polls a
// counter runs the same with the host's sound switched off.
#include <array>
#include <cstdint>
#include <string>

#include "chips/intel/intel8253.h"

class TSoundBuffer;
class TSoundDevice;

class TSoundIntel8253 : public TIntel8253 {
 public:
  // Throws EEmulatorError when the machine has no sound device.
  TSoundIntel8253(TMachine* machine, std::string name);

  // Runs the counters up to `time` (in 1 / time_base seconds) and, while the
  // machine makes sound, writes the samples of the frame up to that moment.
  void SoundAdvanceTo(int32_t time, int32_t time_base);
  // The same up to the end of the frame (machines pass 1 and the frame
  // rate), then the next frame starts at sample and clock 0.
  void SoundFinishFrame(int32_t time, int32_t time_base);

  // A disabled channel writes silence.
  void SetChannelEnables(bool enable0, bool enable1, bool enable2) { Enables = {enable0, enable1, enable2}; }
  bool ChannelEnabled(int32_t n) const { return Enables[static_cast<size_t>(n)]; }
  TSoundBuffer* Buffer(int32_t n) const { return Buffers[static_cast<size_t>(n)]; }
  int32_t SamplePosition() const { return Samples; }

  void Reset() override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  bool MakingSound() const;
  void WriteSample(int32_t index);

  TSoundDevice* Collector;
  std::array<TSoundBuffer*, 3> Buffers{};
  std::array<bool, 3> Enables{true, true, true};
  int32_t Samples = 0;  // samples already made in this frame
};
