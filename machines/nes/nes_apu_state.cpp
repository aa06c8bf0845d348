// The sound processor's saved state and settings. Loaded values are brought
// into the ranges the chip's registers can produce: periods, volumes and
// sweep settings divide and shift, and the 16.16 counters give the levels.
#include <algorithm>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/nes/nes_apu.h"
#include "output/sound_buffer.h"

namespace {

constexpr int64_t One = 65536;
// Indexed by channel number, so the group order follows TChannelIndex.
const char* const ChannelGroups[TNES_APU::ChannelCount] = {"Square1", "Square2", "Triangle", "Noise", "DMC"};
const char* const AmplitudeKeys[TNES_APU::ChannelCount] = {"AmplitudeA", "AmplitudeB", "AmplitudeC", "AmplitudeD",
                                                           "AmplitudeE"};
const char* const BufferKeys[TNES_APU::ChannelCount] = {"Buffer1", "Buffer2", "Buffer3", "Buffer4", "Buffer5"};

// A missing key keeps the current value. The result is clamped to 0..limit, so a negative count
// loads as 0.
int64_t ReadCount(TQrReader& reader, const char* key, int64_t value, int64_t limit) {
  return std::clamp<int64_t>(reader.ReadInteger(key, static_cast<int32_t>(value)), 0, limit);
}

}  // namespace

// Each channel is written as a group with all its fields. The 64-bit 16.16 counters are stored as
// 32-bit integers; the load limits, at most 0x800 * One = 134217728, fit in that range.
void TNES_APU::SaveState(TQrWriter& writer) {
  for (int c = 0; c < ChannelCount; ++c) {
    const TChannel& channel = Channels[static_cast<size_t>(c)];
    writer.BeginGroup(ChannelGroups[c]);
    writer.WriteBoolean("Enabled", channel.Enabled);
    writer.WriteInteger("LengthCounter", static_cast<int32_t>(channel.LengthCounter));
    writer.WriteInteger("DutyCounter", channel.DutyCounter);
    writer.WriteInteger("DutyLevel", channel.DutyLevel);
    writer.WriteBoolean("LengthCounterEnabled", channel.LengthCounterEnabled);
    writer.WriteBoolean("Envelope", channel.Envelope);
    writer.WriteInteger("EnvelopeDecay", static_cast<int32_t>(channel.EnvelopeDecay));
    writer.WriteBoolean("EnvelopeLoop", channel.EnvelopeLoop);
    writer.WriteInteger("Timer", static_cast<int32_t>(channel.Timer));
    writer.WriteInteger("StartTimer", channel.StartTimer);
    writer.WriteInteger("Volume", channel.Volume);
    writer.WriteInteger("SweepCounter", static_cast<int32_t>(channel.SweepCounter));
    writer.WriteBoolean("SweepEnabled", channel.SweepEnabled);
    writer.WriteInteger("SweepRate", channel.SweepRate);
    writer.WriteBoolean("SweepIncrease", channel.SweepIncrease);
    writer.WriteInteger("RightShift", channel.RightShift);
    writer.WriteInteger("TriCounter", channel.TriCounter);
    writer.WriteInteger("LinearCounter", static_cast<int32_t>(channel.LinearCounter));
    writer.WriteInteger("LoadLinearCounter", channel.LoadLinearCounter);
    writer.WriteBoolean("TriCounting", channel.TriCounting);
    writer.WriteInteger("NoiseType", channel.NoiseType);
    writer.WriteInteger("NoiseReg", channel.NoiseReg);
    writer.WriteBoolean("NoiseToggle", channel.NoiseToggle);
    writer.EndGroup(ChannelGroups[c]);
  }
  // The 20 register bytes 4000h-4013h are stored as one binary block.
  writer.WriteBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  writer.WriteByte("Register15", Register15);
  writer.WriteByte("Register17", Register17);
  for (int c = 0; c < ChannelCount; ++c) writer.WriteInteger(AmplitudeKeys[c], Amplitudes[static_cast<size_t>(c)]);
}

// Every field falls back to its current value when its key is absent, so an older state with fewer
// keys still loads.
void TNES_APU::LoadState(TQrReader& reader) {
  for (int c = 0; c < ChannelCount; ++c) {
    TChannel& ch = Channels[static_cast<size_t>(c)];
    reader.BeginGroup(ChannelGroups[c]);
    ch.Enabled = reader.ReadBoolean("Enabled", ch.Enabled);
    ch.LengthCounter = ReadCount(reader, "LengthCounter", ch.LengthCounter, 255 * One);
    // DutyCounter wraps through the mask (17 loads as 1), while DutyLevel is clamped (17 loads as
    // 15).
    ch.DutyCounter = reader.ReadInteger("DutyCounter", ch.DutyCounter) & 15;
    ch.DutyLevel = std::clamp(reader.ReadInteger("DutyLevel", ch.DutyLevel), 0, 15);
    ch.LengthCounterEnabled = reader.ReadBoolean("LengthCounterEnabled", ch.LengthCounterEnabled);
    ch.Envelope = reader.ReadBoolean("Envelope", ch.Envelope);
    ch.EnvelopeDecay = ReadCount(reader, "EnvelopeDecay", ch.EnvelopeDecay, 15 * One);
    ch.EnvelopeLoop = reader.ReadBoolean("EnvelopeLoop", ch.EnvelopeLoop);
    // The limit of 0x800 units is one more than the largest 11-bit period.
    ch.Timer = ReadCount(reader, "Timer", ch.Timer, 0x800 * One);
    ch.StartTimer = reader.ReadInteger("StartTimer", ch.StartTimer) & 0x7FF;
    ch.Volume = std::clamp(reader.ReadInteger("Volume", ch.Volume), 0, 15);
    ch.SweepCounter = ReadCount(reader, "SweepCounter", ch.SweepCounter, 8 * One);
    ch.SweepEnabled = reader.ReadBoolean("SweepEnabled", ch.SweepEnabled);
    ch.SweepRate = std::clamp(reader.ReadInteger("SweepRate", ch.SweepRate), 0, 7);
    ch.SweepIncrease = reader.ReadBoolean("SweepIncrease", ch.SweepIncrease);
    ch.RightShift = std::clamp(reader.ReadInteger("RightShift", ch.RightShift), 0, 7);
    ch.TriCounter = reader.ReadInteger("TriCounter", ch.TriCounter) & 31;
    ch.LinearCounter = ReadCount(reader, "LinearCounter", ch.LinearCounter, 0x7F * One);
    ch.LoadLinearCounter = reader.ReadInteger("LoadLinearCounter", ch.LoadLinearCounter) & 0x7F;
    ch.TriCounting = reader.ReadBoolean("TriCounting", ch.TriCounting);
    // Only bit 7 survives the mask; rendering tests NoiseType just for non-zero.
    ch.NoiseType = reader.ReadInteger("NoiseType", ch.NoiseType) & 0x80;
    ch.NoiseReg = reader.ReadInteger("NoiseReg", ch.NoiseReg) & 0x7FFF;
    ch.NoiseToggle = reader.ReadBoolean("NoiseToggle", ch.NoiseToggle);
    reader.EndGroup(ChannelGroups[c]);
  }
  reader.ReadBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  Register15 = reader.ReadByte("Register15", Register15);
  Register17 = reader.ReadByte("Register17", Register17);
  // Amplitudes are clamped to the 0..65535 sample scale that 15 * LevelStep reaches.
  for (int c = 0; c < ChannelCount; ++c) {
    int32_t& amplitude = Amplitudes[static_cast<size_t>(c)];
    amplitude = std::clamp(reader.ReadInteger(AmplitudeKeys[c], amplitude), 0, 65535);
  }
  // The per-sample step sizes are not saved, so they are worked out again for the loaded state.
  ComputeSteps();
}

// The sound switch and each channel buffer's own settings are stored under the keys
// Buffer1..Buffer5.
void TNES_APU::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundOn);
  for (int c = 0; c < ChannelCount; ++c) Buffers[static_cast<size_t>(c)]->SaveSettings(writer, BufferKeys[c]);
}

void TNES_APU::LoadSettings(TQrReader& reader) {
  SoundOn = reader.ReadBoolean("SoundEnabled", SoundOn);
  for (int c = 0; c < ChannelCount; ++c) Buffers[static_cast<size_t>(c)]->LoadSettings(reader, BufferKeys[c]);
}
