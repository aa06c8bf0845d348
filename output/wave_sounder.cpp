/*
 * Outputs sound by recording only. It holds the frequency, bit count and channel count, and Apply
 * pushes the rate and its frame length into the sound device whenever one of them changes. While a
 * writer is open, each submitted frame goes into it. The three settings are saved under their own
 * keys and clamped the same way when loaded.
 */
#include "output/wave_sounder.h"

#include <algorithm>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_device.h"

TWaveSounder::~TWaveSounder() = default;

void TWaveSounder::Apply() {
  // Sound may be null, and then nothing is set up.
  if (Sound) Sound->Setup(Rate, FrameSamplesFor(Rate));
}

bool TWaveSounder::Submit() {
  if (Writer && Sound) Writer->WriteFrame(*Sound);
  // Always false, with or without a file.
  return false;
}

void TWaveSounder::SetFrequency(int32_t hz) {
  hz = std::clamp(hz, MinFrequency, MaxFrequency);
  if (hz == Rate) return;
  Rate = hz;
  Apply();
}

void TWaveSounder::SetBitsCount(int32_t bits) {
  // Any value other than 8 or 16 becomes 8.
  if (bits != 8 && bits != 16) bits = 8;
  if (bits == Bits) return;
  Bits = bits;
  Apply();
}

void TWaveSounder::SetChannelsCount(int32_t channels) {
  channels = std::clamp(channels, 1, 2);
  if (channels == Channels) return;
  Channels = channels;
  Apply();
}

void TWaveSounder::StartRecording(const std::string& path) {
  // The old writer is destroyed without Close, so it never commits, before a new one opens the
  // path.
  Writer.reset();
  Writer = std::make_unique<TWaveFileWriter>(path, Rate, Bits, Channels);
}

void TWaveSounder::StopRecording() {
  if (!Writer) return;
  // The writer is moved out first, so Recording is false even if Close throws, and the writer is
  // destroyed either way.
  std::unique_ptr<TWaveFileWriter> writer = std::move(Writer);
  writer->Close();
}

void TWaveSounder::SaveSettings(TQrWriter& writer) {
  writer.WriteInteger("Frequency", Rate);
  writer.WriteInteger("BitsCount", Bits);
  writer.WriteInteger("ChannelsCount", Channels);
}

void TWaveSounder::LoadSettings(TQrReader& reader) {
  // Missing keys keep the current values, and out-of-range ones are clamped as in the setters.
  Rate = std::clamp(reader.ReadInteger("Frequency", Rate), MinFrequency, MaxFrequency);
  int32_t bits = reader.ReadInteger("BitsCount", Bits);
  Bits = bits == 8 || bits == 16 ? bits : 8;
  Channels = std::clamp(reader.ReadInteger("ChannelsCount", Channels), 1, 2);
  Apply();
}

// Last in the list of outputs, after the streaming one of the desktop.
static TSounderRegistration<TWaveSounder> WaveSounderRegistration("TWaveSounder");

