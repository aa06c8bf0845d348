// State and settings keys of the SN76489. Every loaded value is brought
// into the range the chip itself could hold before it is used.
#include <algorithm>

#include "chips/sound/sn76489.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_buffer.h"

namespace {

constexpr const char* FrequencyKeys[3] = {"Frequency1", "Frequency2", "Frequency3"};
constexpr const char* VolumeKeys[3] = {"Volume1", "Volume2", "Volume3"};
constexpr const char* ValueKeys[3] = {"ValueA", "ValueB", "ValueC"};
constexpr const char* CounterKeys[3] = {"Counter1", "Counter2", "Counter3"};

// A phase counter lies below its period, at most 3FFh << 16 for a tone and
// 128 << 16 for the noise.
int64_t CounterInRange(int64_t value) { return std::clamp<int64_t>(value, 0, int64_t(0x3FF) << 16); }

}  // namespace

void TSN76489::SaveState(TQrWriter& writer) {
  writer.WriteInteger("LastChannel", Latched);
  for (size_t c = 0; c < 3; ++c) {
    writer.WriteInteger(FrequencyKeys[c], Tone[c].Period);
    writer.WriteInteger(VolumeKeys[c], Tone[c].Volume);
  }
  writer.WriteInteger("NoiseControl", NoiseMode);
  writer.WriteInteger("NoiseVolume", NoiseLevel);
  writer.WriteInteger("Noise", Noise);
  for (size_t c = 0; c < 3; ++c) writer.WriteInteger(ValueKeys[c], Tone[c].Value);
  // The phases too, so that a loaded document continues every wave where
  // it was instead of restarting each period.
  for (size_t c = 0; c < 3; ++c) writer.WriteInt64(CounterKeys[c], Tone[c].Counter);
  writer.WriteInt64("NoiseCounter", NoiseCounter);
}

void TSN76489::LoadState(TQrReader& reader) {
  Latched = std::clamp(reader.ReadInteger("LastChannel", Latched), 0, 3);
  for (size_t c = 0; c < 3; ++c) {
    Tone[c].Period = reader.ReadInteger(FrequencyKeys[c], Tone[c].Period) & 0x3FF;
    Tone[c].Volume = std::clamp(reader.ReadInteger(VolumeKeys[c], Tone[c].Volume), 0, 15);
  }
  NoiseMode = std::clamp(reader.ReadInteger("NoiseControl", NoiseMode), 0, 7);
  NoiseLevel = std::clamp(reader.ReadInteger("NoiseVolume", NoiseLevel), 0, 15);
  Noise = reader.ReadInteger("Noise", Noise) & 0x1FFFF;
  for (size_t c = 0; c < 3; ++c) Tone[c].Value = reader.ReadInteger(ValueKeys[c], Tone[c].Value) != 0 ? 1 : 0;
  for (size_t c = 0; c < 3; ++c) Tone[c].Counter = CounterInRange(reader.ReadInt64(CounterKeys[c], Tone[c].Counter));
  NoiseCounter = CounterInRange(reader.ReadInt64("NoiseCounter", NoiseCounter));
}

void TSN76489::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundEnabled);
  Samples->SaveSettings(writer, "Buffer");
}

void TSN76489::LoadSettings(TQrReader& reader) {
  SoundEnabled = reader.ReadBoolean("SoundEnabled", SoundEnabled);
  Samples->LoadSettings(reader, "Buffer");
}
