// One pass of integer arithmetic per output sample for all five channels.
#include <algorithm>

#include "machines/nes/nes_apu.h"
#include "output/sound_buffer.h"

namespace {
// One whole unit in the 16.16 counters, so 15 * One is a level of 15 and 8 * One eight sweep
// steps.
constexpr int64_t One = 65536;
}  // namespace

// The envelope level is the whole part of EnvelopeDecay: 9.5 in 16.16 (0x98000) gives 9; without
// the envelope the constant Volume is used.
int32_t TNES_APU::Level(const TChannel& channel) const {
  return channel.Envelope ? static_cast<int32_t>(channel.EnvelopeDecay >> 16) : channel.Volume;
}

// The timer keeps its overshoot when it reloads, so the phase carries on. With StartTimer 100 the
// period is 6553600; a timer at -70000 becomes -70000 % 6553600 + 6553600 = 6483600. A zero period
// pins the timer at 0, so it steps every sample. The waveform advances at most once per sample.
bool TNES_APU::TimerStep(TChannel& channel) const {
  channel.Timer -= TimerStepSize;
  if (channel.Timer > 0) return false;
  const int64_t period = channel.StartTimer * One;
  channel.Timer = period <= 0 ? 0 : channel.Timer % period + period;
  return true;
}

void TNES_APU::RenderSamples(int32_t target) {
  // Samples past the frame's buffer would only be dropped.
  for (const TSoundBuffer* buffer : Buffers) target = std::min(target, buffer->Count());
  TChannel& triangle = Channels[Triangle];
  TChannel& noise = Channels[Noise];
  int32_t* out[ChannelCount];
  for (int c = 0; c < ChannelCount; ++c) out[c] = Buffers[static_cast<size_t>(c)]->Data();
  // Nothing is written when target is not past Position.
  for (int32_t s = Position; s < target; ++s) {
    for (TChannel& channel : Channels) {
      // A disabled channel loses its length at once; a counting one runs down by LengthStep per
      // sample and stops at 0.
      if (!channel.Enabled)
        channel.LengthCounter = 0;
      else if (channel.LengthCounterEnabled)
        channel.LengthCounter = std::max<int64_t>(channel.LengthCounter - LengthStep, 0);
    }
    for (int c : {Square1, Square2, Noise}) {
      TChannel& channel = Channels[static_cast<size_t>(c)];
      channel.EnvelopeDecay -= EnvelopeSteps[static_cast<size_t>(c)];
      // A looping envelope wraps back below 15: -0x8000 % (15 * One) + 15 * One is 14.5, level 14.
      // Otherwise it stays at 0.
      if (channel.EnvelopeDecay < 0)
        channel.EnvelopeDecay = channel.EnvelopeLoop ? channel.EnvelopeDecay % (15 * One) + 15 * One : 0;
    }
    for (int c : {Square1, Square2}) {
      TChannel& square = Channels[static_cast<size_t>(c)];
      square.SweepCounter -= SweepSteps[static_cast<size_t>(c)];
      // On each sweep event the period moves by StartTimer >> RightShift. For StartTimer 400 and
      // shift 2 the change is 100: 500 when increasing (only while below 1024), or 300 when
      // decreasing (299 for Square2).
      if (square.SweepCounter < 0) {
        square.SweepCounter = square.SweepCounter % (8 * One) + 8 * One;
        if (square.SweepEnabled && square.RightShift > 0 && square.LengthCounter > 0) {
          const int32_t change = square.StartTimer >> square.RightShift;
          if (square.SweepIncrease) {
            if (square.StartTimer + change < 1024) square.StartTimer += change;
          } else {
            square.StartTimer = std::max(square.StartTimer - change - (c == Square2 ? 1 : 0), 0);
          }
        }
      }
      if (TimerStep(square)) square.DutyCounter = (square.DutyCounter + 1) & 15;
      // The square is high while DutyCounter is at most DutyLevel: level 4 gives 5 high steps of
      // 16.
      Amplitudes[static_cast<size_t>(c)] = square.DutyCounter > square.DutyLevel ? 0 : LevelStep * Level(square);
    }

    if (triangle.TriCounting) {
      triangle.LengthCounterEnabled = true;
      triangle.LinearCounter -= LinearStep;
      if (triangle.LinearCounter < 0) {
        triangle.LinearCounter = 0;
        Amplitudes[Triangle] = 0;
      }
    }
    // The triangle steps only while both counters are non-zero. Counts 0..15 rise and 16..31 fall:
    // 20 gives step 4, so level 15 - 4 = 11.
    if (TimerStep(triangle)) {
      if (triangle.LinearCounter < 1 || triangle.LengthCounter < 1) {
        Amplitudes[Triangle] = 0;
      } else {
        triangle.TriCounter = (triangle.TriCounter + 1) & 31;
        const int32_t step = triangle.TriCounter & 15;
        Amplitudes[Triangle] = LevelStep * ((triangle.TriCounter & 16) ? 15 - step : step);
      }
    }

    if (TimerStep(noise)) {
      // The register shifts on every second timer step, and the output is silent while bit 14 of
      // the shifted value is set.
      const bool shift = !noise.NoiseToggle;
      noise.NoiseToggle = !noise.NoiseToggle;
      if (shift) {
        const int32_t r = noise.NoiseReg;
        const int32_t feedback = noise.NoiseType ? ((r >> 14) ^ (r >> 8)) & 1 : ((r >> 13) ^ (r >> 14)) & 1;
        noise.NoiseReg = ((r << 1) + feedback) & 0x7FFF;
        Amplitudes[Noise] = (noise.NoiseReg & 0x4000) ? 0 : LevelStep * Level(noise);
      }
    }

    // This final gate also zeroes the DMC channel's amplitude, since nothing else ever sets it.
    for (int c = 0; c < ChannelCount; ++c) {
      const TChannel& channel = Channels[static_cast<size_t>(c)];
      if (!channel.Enabled || channel.LengthCounter <= 0) Amplitudes[static_cast<size_t>(c)] = 0;
      out[c][s] = Amplitudes[static_cast<size_t>(c)];
    }
  }
  // The max keeps Position from moving back when the buffer clamp leaves target below it.
  Position = std::max(Position, target);
}
