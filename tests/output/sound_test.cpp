/*
 * Checks sound buffers, the device that mixes them into the left and right primaries, conversion
 * from processor tacts to sample positions, and the two sounders with their class registry.
 * LoadText runs settings text through a group reader so loading can be checked case by case.
 * Mixing is checked with constant buffers whose averages are easy to trace. Each test builds its
 * own machine, whose sound device starts with the two primaries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "computer/computer.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "output/draw_device.h"
#include "output/none_sounder.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"

namespace {

class TSoundMachine : public TComputer {
 public:
  const char* ClassName() const override { return "TSoundMachine"; }
};

// The stream and reader exist only for the duration of the callback.
void LoadText(const std::string& text, const std::function<void(TQrReader&)>& load) {
  TMemoryStream stream(text.data(), text.size());
  TQrGroupTextReader reader(&stream);
  load(reader);
}

}  // namespace

TEST(SoundBuffer, FillRangeStaysInside) {
  TSoundBuffer buffer("Speaker", "SBufferNameSpeaker", 10);
  buffer.FillRange(8, 20, 5);  // clipped at the end
  buffer.FillRange(12, 15, 7);  // wholly beyond: nothing
  buffer.FillRange(3, 2, 9);    // empty range
  buffer.Set(10, 1);            // ignored
  buffer.Set(-1, 1);
  // Only indexes 8 and 9 got 5; the range starting at 12, the reversed range 3..2 and the sets at
  // 10 and -1 wrote nothing, and reads outside 0..9 give 0.
  EXPECT_EQ(buffer.Get(7), 0);
  EXPECT_EQ(buffer.Get(8), 5);
  EXPECT_EQ(buffer.Get(9), 5);
  EXPECT_EQ(buffer.Get(3), 0);
  EXPECT_EQ(buffer.Get(10), 0);
}

TEST(SoundBuffer, ChannelSetterWinsOverLoadedPans) {
  struct Case {
    const char* text;
    int channel, left, right, smooth_value;
  } cases[] = {
      {"group B\r\nLeftPan = 100\r\nChannel = 1\r\nend\r\n", 1, 256, 0, 1},
      {"group B\r\nChannel = 3\r\nLeftPan = 100\r\nRightPan = 50\r\nend\r\n", 3, 100, 50, 1},
      {"group B\r\nChannel = 2\r\nSmoothValue = 0\r\nend\r\n", 2, 0, 256, 1},
      {"group B\r\nChannel = 0\r\nSmoothValue = 80\r\nend\r\n", 0, 256, 256, 50},
      {"group B\r\nChannel = 7\r\nSmoothValue = -4\r\nend\r\n", 7, 256, 256, 1},  // as a new buffer
  };
  // A Channel key overrides pans loaded before it: channel 1 gives 256 and 0, channel 2 gives 0
  // and 256, and channel 3 keeps pans loaded after it; SmoothValue is held to 1..50.
  for (const Case& c : cases) {
    TSoundBuffer buffer("Sound", "B", 0);
    LoadText(c.text, [&](TQrReader& r) { buffer.LoadSettings(r, "B"); });
    EXPECT_EQ(buffer.Channel(), c.channel) << c.text;
    EXPECT_EQ(buffer.LeftPan, c.left) << c.text;
    EXPECT_EQ(buffer.RightPan, c.right) << c.text;
    EXPECT_EQ(buffer.SmoothValue(), c.smooth_value) << c.text;
  }
  TSoundBuffer buffer("Sound", "B", 0);
  buffer.SetChannel(3);
  buffer.LeftPan = 10;
  buffer.Smooth = true;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    // Every key, pans included, is written in a fixed order, indented by two spaces inside the
    // group.
    buffer.SaveSettings(writer, "Buffer");
  }
  EXPECT_EQ(stream.Text(),
            "group Buffer\r\n  Channel = 3\r\n  LeftPan = 10\r\n  RightPan = 256\r\n  Smooth = 1\r\n"
            "  SmoothValue = 1\r\nend\r\n");
}

TEST(SoundBuffer, SmoothingFollowsTheLowPassAcrossFrames) {
  TSoundBuffer buffer("Sound", "B", 3);
  buffer.SetSmoothValue(1);
  buffer.Fill(65535);
  buffer.ApplySmoothing();
  // Expected low pass: from state 0, each sample becomes input - (input - previous) * k, with k =
  // e^-1 at smooth value 1, rounded to nearest; the first is about 41426.
  const double k = std::exp(-1.0);
  double y = 65535 - 65535 * k;
  EXPECT_EQ(buffer.Get(0), static_cast<int32_t>(std::nearbyint(y)));
  y = 65535 - (65535 - y) * k;
  EXPECT_EQ(buffer.Get(1), static_cast<int32_t>(std::nearbyint(y)));
  y = 65535 - (65535 - y) * k;
  // The state keeps the unrounded value reached after the third sample.
  EXPECT_DOUBLE_EQ(buffer.SmoothState(), y);
  buffer.Fill(0);
  buffer.ApplySmoothing();  // the state carries into the next frame
  // With input 0, the first sample is just the carried state times k.
  EXPECT_EQ(buffer.Get(0), static_cast<int32_t>(std::nearbyint(y * k)));
}

TEST(SoundDevice, MixAveragesTheSources) {
  TSoundMachine machine;
  TSoundDevice& sound = *machine.Sound();
  // A new device holds only the two primaries.
  EXPECT_EQ(sound.BufferCount(), 2);
  EXPECT_EQ(sound.Buffer(0).Name(), "Primary Left");
  TSoundBuffer* a = sound.AddBuffer("A", "A");
  TSoundBuffer* b = sound.AddBuffer("B", "B");
  sound.Setup(11025, 221);
  EXPECT_EQ(a->Count(), 221);
  a->Fill(65535);
  b->Fill(0);
  sound.Mix(false);
  EXPECT_EQ(sound.PrimaryLeft().Get(0), 32767);  // the average, truncated
  EXPECT_EQ(sound.PrimaryRight().Get(0), 0);      // mono leaves the right primary alone
  EXPECT_FALSE(sound.Stereo());

  // Pans are in 256ths, so b's 1000 reaches the left as 500; each side is still divided by the two
  // sources, although a feeds only the left.
  a->SetChannel(1);
  b->SetChannel(3);
  b->LeftPan = 128;
  b->RightPan = 256;
  b->Fill(1000);
  sound.Mix(true);
  EXPECT_TRUE(sound.Stereo());
  EXPECT_EQ(sound.PrimaryLeft().Get(5), (65535 + 500) / 2);
  EXPECT_EQ(sound.PrimaryRight().Get(5), 1000 / 2);
  a->SetChannel(2);
  sound.Mix(true);
  EXPECT_EQ(sound.PrimaryLeft().Get(5), 500 / 2);
  EXPECT_EQ(sound.PrimaryRight().Get(5), (65535 + 1000) / 2);

  sound.PrimaryLeft().Fill(3);
  sound.Setup(11025, 100);  // a new length silences every buffer
  EXPECT_EQ(a->Count(), 100);
  EXPECT_EQ(a->Get(0), 0);
  // The primaries are cleared too, not only the added buffers.
  EXPECT_EQ(sound.PrimaryLeft().Get(0), 0);
}

TEST(SoundDevice, NoSourcesMixToSilence) {
  TSoundMachine machine;
  TSoundDevice& sound = *machine.Sound();
  sound.Setup(22050, 441);
  sound.PrimaryLeft().Fill(9);
  sound.PrimaryRight().Fill(9);
  sound.Mix(true);
  // With no sources, both primaries are cleared rather than keeping their 9s.
  EXPECT_EQ(sound.PrimaryLeft().Get(440), 0);
  EXPECT_EQ(sound.PrimaryRight().Get(0), 0);
}

TEST(SoundDevice, SamplePositionsByMulDiv) {
  TSoundMachine machine;
  TSoundDevice& sound = *machine.Sound();
  sound.Setup(44100, 882);
  struct Case {
    int32_t tacts, clock, position;
  } cases[] = {
      {69888, 3494400, 882},  // a whole Spectrum frame
      {0, 3494400, 0},
      {40, 3494400, 1},       // 0.505 rounds up
      {39, 3494400, 0},       // 0.492 rounds down
      {1000, 0, 0},           // no clock: position 0, no division
      {-5, 3494400, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound.SamplePosition(c.tacts, c.clock), c.position) << c.tacts;
    // For a positive clock and non-negative tacts, the position must equal MulDiv of tacts, rate
    // and clock; the other cases give 0 without dividing.
    if (c.clock > 0 && c.tacts >= 0) {
      EXPECT_EQ(sound.SamplePosition(c.tacts, c.clock), MulDiv(c.tacts, 44100, c.clock));
    }
  }
}

TEST(Sounders, FrameLengthsAndSettings) {
  TSoundMachine machine;
  TSoundDevice& sound = *machine.Sound();
  TSoundBuffer* source = sound.AddBuffer("S", "S");

  TNoneSounder none(&machine);
  // The None sounder sets a zero frame length, which also empties the added source, and never
  // submits.
  none.Apply();
  EXPECT_EQ(sound.FrameSamples(), 0);
  EXPECT_EQ(source->Count(), 0);
  EXPECT_FALSE(none.Submit());
  EXPECT_EQ(none.GetName(), "None");

  TWaveSounder wave(&machine);
  // The default rate is 11025, so at 50 frames a second a frame is 220.5 samples, rounded up to
  // 221.
  wave.Apply();
  EXPECT_EQ(sound.SampleRate(), 11025);
  EXPECT_EQ(sound.FrameSamples(), 221);  // Ceil(11025 / 50)
  EXPECT_EQ(source->Count(), 221);
  machine.Display()->SetFrameRate(60);
  wave.Apply();
  // At 60 frames a second: 11025 / 60 = 183.75, rounded up to 184.
  EXPECT_EQ(sound.FrameSamples(), 184);

  // Out-of-range settings are clamped: 5000 rises to 11025, 9 channels fall to 2, and 12 bits
  // comes back as 8.
  LoadText("Frequency = 5000\r\nBitsCount = 12\r\nChannelsCount = 9\r\n", [&](TQrReader& r) { wave.LoadSettings(r); });
  EXPECT_EQ(wave.Frequency(), 11025);
  EXPECT_EQ(wave.BitsCount(), 8);
  EXPECT_EQ(wave.ChannelsCount(), 2);
  EXPECT_TRUE(wave.IsStereo());
  // 2000000 is capped at 1000000 and 0 channels raised to 1.
  LoadText("Frequency = 2000000\r\nBitsCount = 16\r\nChannelsCount = 0\r\n", [&](TQrReader& r) { wave.LoadSettings(r); });
  EXPECT_EQ(wave.Frequency(), 1000000);
  EXPECT_EQ(wave.BitsCount(), 16);
  EXPECT_EQ(wave.ChannelsCount(), 1);
  EXPECT_FALSE(wave.Submit());  // never plays, never blocks
}

TEST(Sounders, RegistryOrder) {
  // Lookup ignores case and gives nullptr for an unregistered name; None comes first and Wave
  // last.
  const auto& classes = SounderClasses();
  ASSERT_GE(classes.size(), 2u);
  EXPECT_EQ(classes.front().Name, "TNoneSounder");
  EXPECT_EQ(classes.back().Name, "TWaveSounder");
  ASSERT_NE(FindSounderClass("twavesounder"), nullptr);
  EXPECT_EQ(FindSounderClass("TDirectSoundSounder"), nullptr);
  TSoundMachine machine;
  auto sounder = FindSounderClass("TWaveSounder")->Create(&machine);
  EXPECT_EQ(sounder->GetName(), "Wave Recorder");
}
