// Tone, noise and envelope generators, run one host sample at a time.
#include <algorithm>
#include <cmath>

#include "chips/sound/ay8910.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {

// Adds one sample's step to a 16.16 phase counter with the given period;
// true when the period ran out. A period shortened below the phase restarts
// it rather than counting through the wrap.
inline bool Advance(int64_t& counter, int64_t period, int64_t step) {
  counter += step;
  const int64_t limit = period << 16;
  if (counter < limit) return false;
  if (counter - step >= limit) counter = step;
  counter = limit < 1 ? 0 : counter % limit;
  return true;
}

}  // namespace

int32_t TAY8910::EnvelopeLevel() const {
  // Right after a shape write the position is one step outside 0..31; it
  // reads as the position the first step will reach, so an attack does not
  // start with a click at full volume (nor a decay with one of silence).
  const int32_t p = std::clamp(EnvelopeAmplitude, 0, 31);
  return YM2149 ? Levels[static_cast<size_t>(p)] : Levels[static_cast<size_t>((p & 0x1E) + 1)];
}

int32_t TAY8910::ChannelLevel(const TToneChannel& channel) const {
  return channel.UseEnvelope ? EnvelopeLevel() : Levels[static_cast<size_t>(2 * channel.Amplitude + 1)];
}

void TAY8910::StepEnvelope() {
  int32_t& p = EnvelopeAmplitude;
  switch (Shape) {
    case 0: case 1: case 2: case 3: case 9:  // decay, then 0
      if (FirstPeriod && --p < 1) {
        FirstPeriod = false;
        p = 0;
      }
      break;
    case 4: case 5: case 6: case 7: case 15:  // attack, then 0
      if (FirstPeriod && ++p > 31) {
        FirstPeriod = false;
        p = 0;
      }
      break;
    case 8:  // repeated decay
      p = (p - 1) & 31;
      break;
    case 10:  // decay, attack, ...
      if (FirstPeriod) {
        if (--p < 0) {
          FirstPeriod = false;
          p = 0;
        }
      } else if (++p > 31) {
        FirstPeriod = true;
        p = 31;
      }
      break;
    case 11:  // decay, then maximum
      if (FirstPeriod && --p < 0) {
        FirstPeriod = false;
        p = 31;
      }
      break;
    case 12:  // repeated attack
      p = (p + 1) & 31;
      break;
    case 13:  // attack, then maximum
      if (FirstPeriod && ++p > 31) {
        FirstPeriod = false;
        p = 31;
      }
      break;
    case 14:  // attack, decay, ...
      if (FirstPeriod) {
        if (++p > 31) {
          FirstPeriod = false;
          p = 31;
        }
      } else if (--p < 0) {
        FirstPeriod = true;
        p = 0;
      }
      break;
    default:
      break;
  }
}

void TAY8910::RenderTo(int32_t target) {
  if (!SoundEnabled) return;
  const int32_t rate = Collector->SampleRate();
  if (rate <= 0) return;
  target = std::min(target, Collector->FrameSamples());
  for (TSoundBuffer* buffer : Buffers) target = std::min(target, buffer->Count());
  if (target <= Rendered) return;

  // One sample moves the generators by Clock / 8 / rate chip periods (16.16).
  const int64_t step = static_cast<int64_t>(static_cast<double>(ChipClock) / rate * 8192.0);
  const int64_t noise_step = step / 2;
  int32_t levels[3];
  for (size_t c = 0; c < 3; ++c) levels[c] = ChannelLevel(Tone[c]);
  int32_t* out[3] = {Buffers[0]->Data(), Buffers[1]->Data(), Buffers[2]->Data()};

  for (int32_t i = Rendered; i < target; ++i) {
    for (TToneChannel& channel : Tone)
      if (Advance(channel.Counter, channel.Period, step)) channel.Value ^= 1;
    if (Advance(NoiseCounter, NoisePeriod, noise_step)) {
      const uint32_t feedback = ((Seed >> 13) ^ (Seed >> 16)) & 1;
      Seed = feedback ^ ((Seed & 0xFFFF) * 2 + 1);
    }
    if (Advance(EnvelopeCounter, EnvelopeTune, step)) {
      StepEnvelope();
      for (size_t c = 0; c < 3; ++c)
        if (Tone[c].UseEnvelope) levels[c] = EnvelopeLevel();
    }
    const uint32_t noise = (Seed >> 16) & 1;
    for (size_t c = 0; c < 3; ++c) {
      const TToneChannel& channel = Tone[c];
      uint32_t t = channel.Play ? channel.Value : 1;
      if (channel.Noise) t &= noise;
      out[c][i] = t ? levels[c] : 0;
    }
  }
  Rendered = target;
}

void TAY8910::UpdateTo(int32_t tacts, int32_t machine_clock_hz) {
  RenderTo(Collector->SamplePosition(tacts, machine_clock_hz));
}

void TAY8910::EndFrame() {
  if (SoundEnabled)
    RenderTo(Collector->FrameSamples());
  else
    for (TSoundBuffer* buffer : Buffers) buffer->Fill(0);
  Rendered = 0;
}
