#include "chips/sound/sn76489.h"

#include <algorithm>
#include <cmath>

#include "framework/errors.h"
#include "framework/machine.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {

// Each attenuator step is 2 dB: entry k = round(65535 / 10^(k/10)); 15 is off.
const std::array<int32_t, 16> VolumeTable = [] {
  std::array<int32_t, 16> table{};
  for (int k = 0; k < 15; ++k) table[static_cast<size_t>(k)] = static_cast<int32_t>(std::lround(65535.0 / std::pow(1.258925412, k)));
  table[15] = 0;
  return table;
}();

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

TSN76489::TSN76489(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  if (!Collector) throw EEmulatorError("TSN76489: the machine has no sound device");
  Samples = Collector->AddBuffer(Name(), "SBufferNameSN76489");
}

int32_t TSN76489::Volume(int32_t setting) { return VolumeTable[static_cast<size_t>(setting & 15)]; }

void TSN76489::Write(uint8_t value) {
  if (value < 0x80) {
    // A data byte: bits 4..9 of the period of the channel latched last.
    if (Latched == 0) return;
    int32_t& period = Tone[static_cast<size_t>(Latched - 1)].Period;
    period = (period & 0x0F) | ((value & 0x3F) << 4);
    return;
  }
  const int32_t low = value & 0x0F;
  const auto channel = static_cast<size_t>((value >> 5) & 3);  // 0..2 tones, 3 noise
  const bool volume = (value & 0x10) != 0;
  if (channel == 3) {
    if (volume) {
      NoiseLevel = low;
    } else {
      NoiseMode = value & 7;
      Noise = NoiseSeed;
    }
  } else if (volume) {
    Tone[channel].Volume = low;
  } else {
    Tone[channel].Period = (Tone[channel].Period & 0x3F0) | low;
    Latched = static_cast<int32_t>(channel) + 1;
  }
}

void TSN76489::ShiftNoise() {
  // White noise taps two bits of the register, periodic noise one.
  if (Noise & 1) Noise ^= (NoiseMode & 4) ? 0x12000 : 0x8000;
  Noise >>= 1;
}

void TSN76489::RenderTo(int32_t target) {
  if (!SoundEnabled) return;
  // No samples exist while the sound output has no rate (the step would
  // divide by it).
  const int32_t rate = Collector->SampleRate();
  if (rate <= 0) return;
  target = std::min({target, Collector->FrameSamples(), Samples->Count()});
  if (target <= Rendered) return;

  const int64_t step = std::llround(static_cast<double>(ChipClock) / rate * 4096.0);
  const int64_t noise_period = int64_t(32) << (NoiseMode & 3);
  const bool noise_follows_tone3 = (NoiseMode & 3) == 3;
  const int32_t levels[4] = {Volume(Tone[0].Volume), Volume(Tone[1].Volume), Volume(Tone[2].Volume),
                             Volume(NoiseLevel)};
  int32_t* out = Samples->Data();

  for (int32_t i = Rendered; i < target; ++i) {
    if (Advance(Tone[0].Counter, Tone[0].Period, step)) Tone[0].Value ^= 1;
    if (Advance(Tone[1].Counter, Tone[1].Period, step)) Tone[1].Value ^= 1;
    const bool tone3_flipped = Advance(Tone[2].Counter, Tone[2].Period, step);
    if (tone3_flipped) Tone[2].Value ^= 1;
    if (noise_follows_tone3 ? tone3_flipped : Advance(NoiseCounter, noise_period, step)) ShiftNoise();
    out[i] = (levels[0] * Tone[0].Value + levels[1] * Tone[1].Value + levels[2] * Tone[2].Value +
              ((Noise & 1) ? levels[3] : 0)) / 4;
  }
  Rendered = target;
}

void TSN76489::Render(int32_t tacts, int32_t machine_clock_hz) {
  RenderTo(Collector->SamplePosition(tacts, machine_clock_hz));
}

void TSN76489::EndFrame() {
  if (SoundEnabled)
    RenderTo(Collector->FrameSamples());
  else
    Samples->Fill(0);
  Rendered = 0;
}

void TSN76489::Reset() {
  TDevice::Reset();
  Latched = 0;
  for (TToneChannel& channel : Tone) channel = TToneChannel{};
  NoiseMode = 0;
  NoiseLevel = 15;
  Noise = NoiseSeed;
  NoiseCounter = 0;
  Rendered = 0;
}
