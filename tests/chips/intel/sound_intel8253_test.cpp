/*
 * Tests the sound form of the 8253, where each of its three counters feeds a sample buffer named
 * after the device. RunFrames drives the chip frame by frame: it calls SoundAdvanceTo at a few
 * tact positions inside the frame, then SoundFinishFrame, and collects what each buffer holds.
 * Frequency measures a square wave from its rising edges between the levels 0 and FFFFh. The tests
 * cover the pitch and duty of a programmed wave, muting a channel, counting with host sound off,
 * saving settings, and a state round trip that continues the wave exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/sound_buffer.h"
#include "tests/chips/intel/intel_chips_machine.h"

namespace {

constexpr int32_t FrameRate = 50;
// 2 000 000 / 50 gives 40 000 tacts per frame.
constexpr int32_t FrameTacts = TIntelChipsMachine::Clock / FrameRate;

// Counter 2 as a square wave of 2 MHz / 4545, about 440 Hz.
void Play440(TSoundIntel8253& pit) {
  // Control B6h selects counter 2, low byte then high byte, mode 3 (square wave); 2 000 000 / 4545
  // gives about 440.04 Hz.
  pit.WriteControl(0xB6);
  pit.WriteCounter(2, 4545 & 0xFF);
  pit.WriteCounter(2, 4545 >> 8);
}

// Runs whole frames, with timer accesses at a few tacts of each frame as a
// program would make them; returns each channel's samples.
std::vector<std::vector<int32_t>> RunFrames(TSoundIntel8253& pit, int32_t frames) {
  std::vector<std::vector<int32_t>> out(3);
  for (int32_t f = 0; f < frames; ++f) {
    // All three positions lie inside the 40 000-tact frame and rise in order, the way accesses
    // would arrive during one frame.
    for (int32_t tacts : {1234, 20000, 39999}) pit.SoundAdvanceTo(tacts, TIntelChipsMachine::Clock);
    // Finishing the frame fills each buffer with that frame's 882 samples, which are copied out
    // before the next frame overwrites them.
    pit.SoundFinishFrame(1, FrameRate);
    for (int32_t c = 0; c < 3; ++c) {
      const TSoundBuffer& buffer = *pit.Buffer(c);
      out[static_cast<size_t>(c)].insert(out[static_cast<size_t>(c)].end(), buffer.Data(), buffer.Data() + buffer.Count());
    }
  }
  return out;
}

// Frequency of a square wave from its rising edges.
double Frequency(const std::vector<int32_t>& samples, int32_t rate) {
  std::vector<size_t> rises;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] == 0 && samples[i] == 0xFFFF) rises.push_back(i);
  // With fewer than two rises there is no whole period to measure, so the result is 0.
  if (rises.size() < 2) return 0;
  // The measurement spans rises minus one periods; for example, 441 rises spanning 44 000 samples
  // give 440 * 44 100 / 44 000, which is 441 Hz.
  return double(rises.size() - 1) * rate / double(rises.back() - rises.front());
}

}  // namespace

TEST(SoundIntel8253, BuffersAreRegisteredUnderTheDeviceName) {
  TIntelChipsMachine m;
  for (int32_t c = 0; c < 3; ++c) {
    EXPECT_EQ(m.SoundPit->Buffer(c)->DeviceName(), "SoundPIT");
    // The buffer names run from SBufferNamePIT0 to SBufferNamePIT2.
    EXPECT_EQ(m.SoundPit->Buffer(c)->Name(), "SBufferNamePIT" + std::to_string(c));
    EXPECT_TRUE(m.SoundPit->ChannelEnabled(c));
  }
}

TEST(SoundIntel8253, SquareWaveOf440Hertz) {
  TIntelChipsMachine m;
  Play440(*m.SoundPit);
  auto samples = RunFrames(*m.SoundPit, 50);
  // 50 frames of 882 samples each make 44 100 samples.
  ASSERT_EQ(samples[2].size(), 44100u);
  const double hz = Frequency(samples[2], TIntelChipsMachine::SampleRate);
  // The tolerance is 2 %, about 8.8 Hz either way.
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.02);
  int64_t high = 0;
  for (int32_t s : samples[2]) high += s == 0xFFFF;
  EXPECT_NEAR(double(high) / 44100, 0.5, 0.02) << "high for half the period";
  EXPECT_EQ(samples[0], std::vector<int32_t>(44100, 0)) << "an idle counter is silent";
}

TEST(SoundIntel8253, DisabledChannelStaysSilent) {
  TIntelChipsMachine m;
  // Only channel 2 is muted here.
  m.SoundPit->SetChannelEnables(true, true, false);
  Play440(*m.SoundPit);
  auto samples = RunFrames(*m.SoundPit, 5);
  EXPECT_EQ(samples[2], std::vector<int32_t>(samples[2].size(), 0));
  // Muting changes only the samples, not the count.
  EXPECT_TRUE(m.SoundPit->Channel(2).Counting) << "the counter runs on";
}

// With the host's sound off (no sample rate, or a machine without sound)
// the counters still follow emulated time, as with sound on.
TEST(SoundIntel8253, CountersRunWithSoundOff) {
  // The variants are: normal sound, a sample rate of 0, and a machine reporting no sound.
  for (int32_t variant = 0; variant < 3; ++variant) {
    TIntelChipsMachine m;
    if (variant == 1) m.Sound()->Setup(0, 0);
    if (variant == 2) m.Sound()->HasSound = false;
    TSoundIntel8253& pit = *m.SoundPit;
    pit.WriteControl(0x30);  // counter 0, mode 0: one long count
    pit.WriteCounter(0, 0x50);
    // 0xC350 is 50 000, loaded low byte first.
    pit.WriteCounter(0, 0xC3);  // 50000
    pit.SoundAdvanceTo(20000, TIntelChipsMachine::Clock);
    // After 20 000 tacts the counter should be 50 000 - 20 000 = 30 000, within 25.
    EXPECT_NEAR(pit.Channel(0).Counter, 30000, 25) << "variant " << variant;
    pit.SoundFinishFrame(1, FrameRate);
    // Finishing the frame carries the count to the frame's end at 40 000 tacts, leaving 50 000 -
    // 40 000 = 10 000.
    EXPECT_EQ(pit.Channel(0).Counter, 10000) << "variant " << variant;
    // Tacts count again from the start of the new frame; 10 000 more empty the counter, and in
    // mode 0 the output then goes high.
    pit.SoundAdvanceTo(FrameTacts / 4, TIntelChipsMachine::Clock);
    EXPECT_EQ(pit.Channel(0).Counter, 0) << "variant " << variant;
    EXPECT_TRUE(pit.Channel(0).OutValue) << "variant " << variant;
  }
}

TEST(SoundIntel8253, SettingsKeepTheBufferSettings) {
  TIntelChipsMachine m;
  m.SoundPit->Buffer(1)->SetChannel(2);
  // Settings on buffers 1 and 2 are changed so the reload can tell them apart from the defaults.
  m.SoundPit->Buffer(2)->Smooth = true;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    m.SoundPit->SaveSettings(writer);
  }
  const std::string text = stream.Text();
  EXPECT_NE(text.find("group Buffer0"), std::string::npos);
  // Each buffer's settings go into their own group, in index order.
  EXPECT_LT(text.find("group Buffer1"), text.find("group Buffer2"));
  TIntelChipsMachine fresh;
  TMemoryStream in(stream.Bytes());
  TQrGroupTextReader reader(&in);
  fresh.SoundPit->LoadSettings(reader);
  EXPECT_EQ(fresh.SoundPit->Buffer(1)->Channel(), 2);
  EXPECT_TRUE(fresh.SoundPit->Buffer(2)->Smooth);
  // Buffer 0 was never changed, so it must keep its default.
  EXPECT_FALSE(fresh.SoundPit->Buffer(0)->Smooth);
}

TEST(SoundIntel8253, StateRoundTripContinuesTheWave) {
  for (bool binary : {false, true}) {
    TIntelChipsMachine m;
    Play440(*m.SoundPit);
    RunFrames(*m.SoundPit, 3);
    // Running to the frame's last tact before finishing leaves the wave partway through a period,
    // so the saved phase matters.
    m.SoundPit->SoundAdvanceTo(FrameTacts, TIntelChipsMachine::Clock);
    m.SoundPit->SoundFinishFrame(1, FrameRate);
    TIntelChipsMachine fresh;
    LoadDevice(*fresh.SoundPit, SaveDevice(*m.SoundPit, binary));
    // Four more frames from the loaded copy must match the original's next four, sample for
    // sample.
    EXPECT_EQ(RunFrames(*fresh.SoundPit, 4), RunFrames(*m.SoundPit, 4)) << (binary ? "binary" : "text");
  }
}
