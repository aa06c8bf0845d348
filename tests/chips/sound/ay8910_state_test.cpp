/*
 * Saves and loads the sound chip's running state and its settings in text and binary form. It
 * checks the key order, the clamping of damaged values and each volume preset. Play sets all three
 * channels moving and stops partway through a frame's tone work. ReaderFor rewinds a stream before
 * wrapping it in a group reader, WriterFor wraps a stream in a writer, and Keys lists the key
 * names of text output. Writers sit in their own braces so they are gone before the stream is
 * read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "chips/sound/ay8910_volumes.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "tests/chips/sound/ay8910_machine.h"

namespace {

// All three channels busy: a tone on A, tone and noise on B, a triangle
// envelope on C; stopped in the middle of a tone period.
void Play(TAYMachine& m) {
  m.Write(0, 254);
  // Registers 2 and 3 give tone B the period 0x190.
  m.Write(2, 0x90);
  m.Write(3, 1);
  m.Write(6, 7);
  // 0x2C clears the bits for tone A, tone B and noise B and sets the rest. So A plays tone, B
  // plays tone and noise, and C plays neither.
  m.Write(7, 0x2C);
  m.Write(8, 15);
  m.Write(9, 12);
  // Bit 4 hands channel C's amplitude to the envelope, which uses period 0x20 and shape 14.
  m.Write(10, 0x10);
  m.Write(11, 0x20);
  m.Write(13, 14);
  m.Run(7);
  // A write at tact 12345 is inside the frame, so the saved state follows a mid-frame update.
  m.Write(4, 77, 12345);
  m.Run(1);
}

std::unique_ptr<TQrReader> ReaderFor(TMemoryStream& stream, bool binary) {
  // The same stream was just written, so reading must start again from its beginning.
  stream.Seek(0);
  if (binary) return std::make_unique<TQrGroupBinaryReader>(&stream);
  return std::make_unique<TQrGroupTextReader>(&stream);
}

std::unique_ptr<TQrWriter> WriterFor(TMemoryStream& stream, bool binary) {
  if (binary) return std::make_unique<TQrBinaryWriter>(&stream);
  return std::make_unique<TQrTextWriter>(&stream);
}

// Names of the keys in a text stream, in order.
std::vector<std::string> Keys(const std::string& text) {
  std::vector<std::string> keys;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (size_t eq = line.find(" = "); eq != std::string::npos) keys.push_back(line.substr(0, eq));
    start = end + 2;
  }
  return keys;
}

}  // namespace

TEST(AY8910State, RoundTripContinuesEveryWave) {
  for (bool binary : {false, true}) {
    TAYMachine original;
    Play(original);
    TMemoryStream stream;
    {
      auto writer = WriterFor(stream, binary);
      original.SaveState(*writer);
    }
    // A machine that has played for longer: every phase differs until loaded.
    TAYMachine copy;
    Play(copy);
    copy.Run(3);
    copy.LoadState(*ReaderFor(stream, binary));
    auto expected = original.Run(10);
    EXPECT_EQ(copy.Run(10), expected) << (binary ? "binary" : "text");
    // Every channel must take more than one value, so the match cannot come from two silent
    // outputs.
    for (const auto& channel : expected)
      EXPECT_GT(std::set<int32_t>(channel.begin(), channel.end()).size(), 1u) << "every channel moves";
  }
}

// The expected list is the exact order in which Chip->SaveState writes its keys.
TEST(AY8910State, KeysInOrder) {
  TAYMachine m;
  Play(m);
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    m.Chip->SaveState(writer);
  }
  const std::vector<std::string> expected = {
      "CurrentRegister", "TuneChannelA", "TuneChannelB", "TuneChannelC", "NoisePeriod",
      "AmplitudeChannelA", "AmplitudeChannelB", "AmplitudeChannelC", "TuneEnvelope", "EnvelopeShape",
      "PlayA", "PlayB", "PlayC", "NoiseA", "NoiseB", "NoiseC", "OutputA", "OutputB",
      "EnvelopeA", "EnvelopeB", "EnvelopeC", "NoiseSeed", "ValueA", "ValueB", "ValueC", "FirstPeriod",
      "EnvelopeAmplitude", "ToneCounterA", "ToneCounterB", "ToneCounterC", "NoiseCounter", "EnvelopeCounter"};
  EXPECT_EQ(Keys(stream.Text()), expected);
}

// Out-of-range values are masked or clamped. Tone A keeps 12 bits (99999 & 0xFFF = 1695), noise
// period -1 becomes 1Fh, amplitude 300 keeps 0x0C, shape 255 becomes 15, and seed -1 keeps its 17
// bits. The counters are set to the largest int64.
TEST(AY8910State, DamagedValuesAreKeptInRange) {
  TMemoryStream stream;
  stream.WriteString(
      "TuneChannelA = 99999\r\nNoisePeriod = -1\r\nAmplitudeChannelB = 300\r\nEnvelopeShape = 255\r\n"
      "NoiseSeed = -1\r\nValueA = 7\r\nEnvelopeAmplitude = -100000\r\nToneCounterA = -5\r\n"
      "EnvelopeCounter = 9223372036854775807\r\nNoiseCounter = 9223372036854775807\r\n");
  TAYMachine m;
  m.Chip->LoadState(*ReaderFor(stream, false));
  EXPECT_EQ(m.Chip->TonePeriod(0), 99999 & 0xFFF);
  EXPECT_EQ(m.Read(6), 0x1F);
  EXPECT_EQ(m.Read(9), 300 & 0x0F);
  EXPECT_EQ(m.Chip->EnvelopeShape(), 15);
  EXPECT_EQ(m.Chip->NoiseSeed(), 0x1FFFFu);
  EXPECT_EQ(m.Chip->EnvelopePosition(), -1);
  // 0x30 turns on all tones and noise A only, and 0x10 puts A on the envelope. Fifty frames must
  // then stay within 0..65535 despite the damaged counters.
  m.Write(7, 0x30);
  m.Write(8, 0x10);
  std::vector<int32_t> a = m.RunA(50);
  for (int32_t v : a) ASSERT_TRUE(v >= 0 && v <= 65535);
}

// Settings go through the machine's SaveSettings and LoadSettings, including the pans, channel and
// smoothing of each buffer.
TEST(AY8910Settings, RoundTrip) {
  for (bool binary : {false, true}) {
    TAYMachine original;
    original.Chip->SoundEnabled = false;
    original.Chip->YM2149 = false;
    original.Chip->SetVolumeTable(AY8910PresetVolumes(8));
    original.Chip->BufferA()->LeftPan = 200;
    original.Chip->BufferB()->SetChannel(1);
    original.Chip->BufferC()->Smooth = true;
    original.Chip->BufferC()->SetSmoothValue(20);
    TMemoryStream stream;
    {
      auto writer = WriterFor(stream, binary);
      original.SaveSettings(*writer);
    }
    TAYMachine copy;
    copy.LoadSettings(*ReaderFor(stream, binary));
    const TAY8910& c = *copy.Chip;
    EXPECT_FALSE(c.SoundEnabled);
    EXPECT_FALSE(c.YM2149);
    EXPECT_EQ(FindAY8910VolumePreset(c.Volumes()), 8) << "the window shows \"Default for AY\"";
    for (int i = 0; i < 32; ++i) EXPECT_EQ(c.Level(i), AY8910VolumePresets()[8].Levels[static_cast<size_t>(i)]);
    // Fields left alone in the original come back as they were: channel 3 and right pan 32.
    EXPECT_EQ(c.BufferA()->Channel(), 3);
    EXPECT_EQ(c.BufferA()->LeftPan, 200);
    EXPECT_EQ(c.BufferA()->RightPan, 32);
    EXPECT_EQ(c.BufferB()->Channel(), 1);
    EXPECT_TRUE(c.BufferC()->Smooth);
    EXPECT_EQ(c.BufferC()->SmoothValue(), 20);
  }
}

TEST(AY8910Settings, KeysAndVolumeBlock) {
  TAYMachine m;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    m.Chip->SaveSettings(writer);
  }
  std::vector<std::string> keys = Keys(stream.Text());
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
            (std::vector<std::string>{"SoundEnabled", "Volumes", "YM2149"}));
  EXPECT_NE(stream.Text().find("group BufferA"), std::string::npos);
  EXPECT_NE(stream.Text().find("group BufferC"), std::string::npos);

  // A block of 32 extended floats: 0.5, then 2.0 (too loud) and NaN bytes.
  uint8_t block[320];
  for (int i = 0; i < 32; ++i) ExtendedToBytes(0.5L, block + i * 10);
  ExtendedToBytes(2.0L, block + 10);
  std::memset(block + 20, 0xFF, 10);
  TMemoryStream damaged;
  {
    TQrBinaryWriter writer(&damaged);
    writer.WriteBinary("Volumes", block, 320);
  }
  m.Chip->LoadSettings(*ReaderFor(damaged, true));
  EXPECT_EQ(m.Chip->Level(0), 32767);
  EXPECT_EQ(m.Chip->Level(1), 65535);
  EXPECT_EQ(m.Chip->Level(2), 0);
  EXPECT_EQ(FindAY8910VolumePreset(m.Chip->Volumes()), -1);

  TMemoryStream wrong_size;
  {
    TQrBinaryWriter writer(&wrong_size);
    // The Volumes key is only 30 bytes long, so the table from the previous load stays.
    writer.WriteBinary("Volumes", block, 30);
  }
  m.Chip->LoadSettings(*ReaderFor(wrong_size, true));
  EXPECT_EQ(m.Chip->Level(0), 32767) << "a block of another size is ignored";
}

// There are 16 presets, and each one loads its levels exactly, is found again and tops out at
// 65535.
TEST(AY8910Volumes, PresetsGiveTheirLevelsExactly) {
  auto presets = AY8910VolumePresets();
  ASSERT_EQ(presets.size(), 16u);
  EXPECT_STREQ(presets[0].Label, "SAY8910VolumesSquareRoot2");
  EXPECT_STREQ(presets[8].Label, "Default for AY");
  for (int index = 0; index < static_cast<int>(presets.size()); ++index) {
    TAYMachine m(TAYMachine::OnePeriodRate);
    m.Chip->SetVolumeTable(AY8910PresetVolumes(index));
    EXPECT_EQ(FindAY8910VolumePreset(m.Chip->Volumes()), index);
    const auto& levels = presets[static_cast<size_t>(index)].Levels;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(m.Chip->Level(i), levels[static_cast<size_t>(i)]) << index << ":" << i;
    EXPECT_EQ(m.Chip->Level(31), 65535);
    // A fixed amplitude v plays level 2v + 1.
    m.Write(7, 0x3F);
    for (uint8_t v = 0; v < 16; ++v) {
      // Each write comes 2000 tacts after the last, and rendering runs 1000 tacts past it. For v =
      // 3 the write is at 6000, rendering reaches 7000 and the last sample must equal levels[7].
      m.Write(8, v, v * 2000);
      m.Chip->UpdateTo(v * 2000 + 1000, TAYMachine::Clock);
      ASSERT_EQ(m.Chip->BufferA()->Get(m.Chip->RenderedSamples() - 1), levels[2u * v + 1]) << index << ":" << int(v);
    }
    // The last update reached tact 31000, still inside the 35000-tact frame, and EndFrame closes
    // that frame.
    m.EndFrame();
  }
}
