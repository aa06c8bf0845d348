/*
 * Keeps the inherited 8253 counters in step with emulated time and turns each channel's output
 * level into a full-scale or silent sample. SoundAdvanceTo walks forward one host sample at a
 * time, moving the counters to each sample's end before writing it, and then to the requested
 * time. SoundFinishFrame pads out the frame and starts the next one at sample and clock 0, while
 * Samples carries the position between calls.
 */
#include "chips/intel/sound_intel8253.h"

#include <algorithm>

#include "framework/errors.h"
#include "framework/machine.h"
#include "framework/text_util.h"
#include "output/sound_device.h"

TSoundIntel8253::TSoundIntel8253(TMachine* machine, std::string name) : TIntel8253(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  if (!Collector) throw EEmulatorError("TSoundIntel8253: the machine has no sound device");
  for (size_t i = 0; i < Buffers.size(); ++i)
    Buffers[i] = Collector->AddBuffer(Name(), "SBufferNamePIT" + std::to_string(i));
}

bool TSoundIntel8253::MakingSound() const { return Collector->HasSound && Collector->SampleRate() > 0; }

void TSoundIntel8253::WriteSample(int32_t index) {
  for (size_t i = 0; i < Buffers.size(); ++i)
    Buffers[i]->Set(index, Enables[i] && Channel(static_cast<int32_t>(i)).OutValue ? 0xFFFF : 0);
}

void TSoundIntel8253::SoundAdvanceTo(int32_t time, int32_t time_base) {
  if (MakingSound() && time_base > 0) {
    const int32_t rate = Collector->SampleRate();
    // Samples past the frame's buffer would be dropped; the counters still
    // reach `time` below.
    const int64_t target = std::min<int64_t>(MulDiv(std::max(time, 0), rate, time_base), Collector->FrameSamples());
    // Each sample takes the outputs at its end; the input clocks are shared
    // out exactly, so the pitch does not depend on the sample rate.
    for (; Samples < target; ++Samples) {
      // With time 1, time_base 50 and rate 44100, the loop makes samples up to 882, or up to
      // FrameSamples if that is smaller.
      AdvanceToClock(ClockAt(int64_t(Samples) + 1, rate));
      WriteSample(Samples);
    }
  }
  // Runs after the loop so the counters end exactly at time rather than at the last sample
  // boundary.
  AdvanceToClock(ClockAt(time, time_base));
}

void TSoundIntel8253::SoundFinishFrame(int32_t time, int32_t time_base) {
  SoundAdvanceTo(time, time_base);
  // The remaining samples repeat the outputs as they stand at the frame's end.
  if (MakingSound())
    for (; Samples < Collector->FrameSamples(); ++Samples) WriteSample(Samples);
  Samples = 0;
  ResetClock();
}

void TSoundIntel8253::Reset() {
  TIntel8253::Reset();
  Samples = 0;
}

void TSoundIntel8253::SaveSettings(TQrWriter& writer) {
  for (size_t i = 0; i < Buffers.size(); ++i) Buffers[i]->SaveSettings(writer, "Buffer" + std::to_string(i));
}

void TSoundIntel8253::LoadSettings(TQrReader& reader) {
  for (size_t i = 0; i < Buffers.size(); ++i) Buffers[i]->LoadSettings(reader, "Buffer" + std::to_string(i));
}
