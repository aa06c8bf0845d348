// State and settings keys of the sound chip.
#include <algorithm>

#include "chips/sound/ay8910.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_buffer.h"

namespace {

// Per-channel key names, indexed by channel 0..2. SaveState and LoadState use the same arrays, so
// each channel value is read back under the name it was written with.
constexpr const char* ToneKeys[3] = {"TuneChannelA", "TuneChannelB", "TuneChannelC"};
constexpr const char* AmplitudeKeys[3] = {"AmplitudeChannelA", "AmplitudeChannelB", "AmplitudeChannelC"};
constexpr const char* PlayKeys[3] = {"PlayA", "PlayB", "PlayC"};
constexpr const char* NoiseKeys[3] = {"NoiseA", "NoiseB", "NoiseC"};
constexpr const char* EnvelopeKeys[3] = {"EnvelopeA", "EnvelopeB", "EnvelopeC"};
constexpr const char* ValueKeys[3] = {"ValueA", "ValueB", "ValueC"};
constexpr const char* CounterKeys[3] = {"ToneCounterA", "ToneCounterB", "ToneCounterC"};
constexpr const char* BufferKeys[3] = {"BufferA", "BufferB", "BufferC"};

// Each volume fraction takes ten bytes in the binary block. SaveSettings and LoadSettings both
// step through the buffer ten bytes at a time.
constexpr int VolumesBytes = TAY8910::VolumeCount * 10;

// A phase counter always lies below its period (at most FFFFh << 16), so a
// loaded value outside that range is damage; keeping it there also keeps
// the additions of later samples far from overflow.
int64_t CounterInRange(int64_t value) { return std::clamp<int64_t>(value, 0, int64_t(0xFFFF) << 16); }

}  // namespace

// Each value goes under its own key. LoadState passes the current value as the fallback for every
// key it reads.
void TAY8910::SaveState(TQrWriter& writer) {
  writer.WriteInteger("CurrentRegister", Selected);
  for (size_t c = 0; c < 3; ++c) writer.WriteInteger(ToneKeys[c], Tone[c].Period);
  writer.WriteInteger("NoisePeriod", NoisePeriod);
  for (size_t c = 0; c < 3; ++c) writer.WriteInteger(AmplitudeKeys[c], Tone[c].Amplitude);
  writer.WriteInteger("TuneEnvelope", EnvelopeTune);
  writer.WriteInteger("EnvelopeShape", Shape);
  for (size_t c = 0; c < 3; ++c) writer.WriteBoolean(PlayKeys[c], Tone[c].Play);
  for (size_t c = 0; c < 3; ++c) writer.WriteBoolean(NoiseKeys[c], Tone[c].Noise);
  writer.WriteBoolean("OutputA", OutputA);
  writer.WriteBoolean("OutputB", OutputB);
  for (size_t c = 0; c < 3; ++c) writer.WriteBoolean(EnvelopeKeys[c], Tone[c].UseEnvelope);
  // Seed is unsigned but is written as a signed integer. LoadState casts it back and keeps only
  // its low 17 bits.
  writer.WriteInteger("NoiseSeed", static_cast<int32_t>(Seed));
  for (size_t c = 0; c < 3; ++c) writer.WriteInteger(ValueKeys[c], Tone[c].Value);
  writer.WriteBoolean("FirstPeriod", FirstPeriod);
  writer.WriteInteger("EnvelopeAmplitude", EnvelopeAmplitude);
  // The phases too, so that a loaded document continues every wave where
  // it was instead of restarting each period.
  for (size_t c = 0; c < 3; ++c) writer.WriteInt64(CounterKeys[c], Tone[c].Counter);
  writer.WriteInt64("NoiseCounter", NoiseCounter);
  writer.WriteInt64("EnvelopeCounter", EnvelopeCounter);
}

// Each loaded value is cut to the width its register holds: tone periods 12 bits, noise period 5
// bits, amplitudes and shape 4 bits. For example, a stored tone period of 1234h loads as 234h.
void TAY8910::LoadState(TQrReader& reader) {
  Selected = static_cast<uint8_t>(reader.ReadInteger("CurrentRegister", Selected));
  for (size_t c = 0; c < 3; ++c) Tone[c].Period = reader.ReadInteger(ToneKeys[c], Tone[c].Period) & 0xFFF;
  NoisePeriod = reader.ReadInteger("NoisePeriod", NoisePeriod) & 0x1F;
  for (size_t c = 0; c < 3; ++c) Tone[c].Amplitude = reader.ReadInteger(AmplitudeKeys[c], Tone[c].Amplitude) & 0x0F;
  // Only the cast to 16 bits bounds the envelope period, so 12345h loads as 2345h.
  EnvelopeTune = static_cast<uint16_t>(reader.ReadInteger("TuneEnvelope", EnvelopeTune));
  // The mask keeps the shape within 0..15, and each of those values has its own case in
  // StepEnvelope.
  Shape = reader.ReadInteger("EnvelopeShape", Shape) & 0x0F;
  for (size_t c = 0; c < 3; ++c) Tone[c].Play = reader.ReadBoolean(PlayKeys[c], Tone[c].Play);
  for (size_t c = 0; c < 3; ++c) Tone[c].Noise = reader.ReadBoolean(NoiseKeys[c], Tone[c].Noise);
  OutputA = reader.ReadBoolean("OutputA", OutputA);
  OutputB = reader.ReadBoolean("OutputB", OutputB);
  for (size_t c = 0; c < 3; ++c) Tone[c].UseEnvelope = reader.ReadBoolean(EnvelopeKeys[c], Tone[c].UseEnvelope);
  Seed = static_cast<uint32_t>(reader.ReadInteger("NoiseSeed", static_cast<int32_t>(Seed))) & 0x1FFFF;
  // Any nonzero stored value becomes 1. This keeps the ^= 1 toggle in RenderTo alternating between
  // 0 and 1.
  for (size_t c = 0; c < 3; ++c) Tone[c].Value = reader.ReadInteger(ValueKeys[c], Tone[c].Value) != 0;
  FirstPeriod = reader.ReadBoolean("FirstPeriod", FirstPeriod);
  // -1 and 32 are the positions a shape write leaves before the first step.
  EnvelopeAmplitude = std::clamp(reader.ReadInteger("EnvelopeAmplitude", EnvelopeAmplitude), -1, 32);
  // A negative counter loads as 0, and one above FFFFh << 16 loads as that limit.
  for (size_t c = 0; c < 3; ++c) Tone[c].Counter = CounterInRange(reader.ReadInt64(CounterKeys[c], Tone[c].Counter));
  NoiseCounter = CounterInRange(reader.ReadInt64("NoiseCounter", NoiseCounter));
  EnvelopeCounter = CounterInRange(reader.ReadInt64("EnvelopeCounter", EnvelopeCounter));
}

// These are settings rather than machine state: the sound switch, the volume fractions as one
// binary block, the chip variant flag and each buffer's own settings.
void TAY8910::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundEnabled);
  uint8_t bytes[VolumesBytes];
  for (size_t i = 0; i < VolumeFractions.size(); ++i) ExtendedToBytes(VolumeFractions[i], bytes + i * 10);
  writer.WriteBinary("Volumes", bytes, VolumesBytes);
  // EnvelopeLevel reads this flag to choose between all 32 envelope positions and only the
  // odd-indexed levels, 16 steps.
  writer.WriteBoolean("YM2149", YM2149);
  for (size_t c = 0; c < 3; ++c) Buffers[c]->SaveSettings(writer, BufferKeys[c]);
}

void TAY8910::LoadSettings(TQrReader& reader) {
  SoundEnabled = reader.ReadBoolean("SoundEnabled", SoundEnabled);
  // A missing or short block leaves the current fractions in place.
  uint8_t bytes[VolumesBytes];
  for (size_t i = 0; i < VolumeFractions.size(); ++i) ExtendedToBytes(VolumeFractions[i], bytes + i * 10);
  reader.ReadBinary("Volumes", bytes, VolumesBytes);
  // The table is rebuilt from the whole buffer and handed to SetVolumeTable as one unit.
  TVolumeTable volumes{};
  for (size_t i = 0; i < volumes.size(); ++i) volumes[i] = ExtendedFromBytes(bytes + i * 10);
  SetVolumeTable(volumes);
  YM2149 = reader.ReadBoolean("YM2149", YM2149);
  // Buffer settings use the same BufferKeys as SaveSettings.
  for (size_t c = 0; c < 3; ++c) Buffers[c]->LoadSettings(reader, BufferKeys[c]);
}
