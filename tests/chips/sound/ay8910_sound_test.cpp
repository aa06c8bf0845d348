#include <gtest/gtest.h>

#include <set>

#include "chips/sound/ay8910_volumes.h"
#include "output/sound_device.h"
#include "tests/chips/sound/ay8910_machine.h"

namespace {

// Indexes of the samples where the wave rises from 0.
std::vector<size_t> Rises(const std::vector<int32_t>& samples) {
  std::vector<size_t> rises;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] == 0 && samples[i] > 0) rises.push_back(i);
  return rises;
}

// Lengths of the runs of equal samples, without the first and the last run
// (they are cut by the edges of the recording).
std::vector<size_t> InnerRuns(const std::vector<int32_t>& samples) {
  std::vector<size_t> runs;
  size_t start = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i] != samples[i - 1]) {
      if (start) runs.push_back(i - start);
      start = i;
    }
  return runs;
}

}  // namespace

TEST(AY8910Tone, FrequencyMeasuredFromTheSamples) {
  const double expected = 1750000.0 / (16 * 254);  // 430.6 Hz
  for (int32_t rate : {11025, 22050, 44100, 48000}) {
    TAYMachine m(rate);
    m.Write(0, 254);
    m.Write(1, 0);
    m.Write(7, 0x3E);  // tone A only
    m.Write(8, 15);
    std::vector<int32_t> a = m.RunA(150);  // three seconds
    std::set<int32_t> values(a.begin(), a.end());
    EXPECT_EQ(values, (std::set<int32_t>{0, 65535})) << rate;
    std::vector<size_t> rises = Rises(a);
    ASSERT_GT(rises.size(), 1000u) << rate;
    const double hz = static_cast<double>(rises.size() - 1) * rate / static_cast<double>(rises.back() - rises.front());
    EXPECT_NEAR(hz, expected, expected * 0.005) << "at " << rate << " Hz";
    RecordProperty("MeasuredHzAt" + std::to_string(rate), std::to_string(hz));
  }
}

TEST(AY8910Tone, ShortPeriodsToggleOncePerSample) {
  for (uint8_t period : {0, 1}) {
    TAYMachine m;
    m.Write(0, period);
    m.Write(7, 0x3E);
    m.Write(8, 15);
    std::vector<int32_t> a = m.RunA(2);
    for (size_t i = 1; i < a.size(); ++i) ASSERT_NE(a[i], a[i - 1]) << "period " << int(period) << " sample " << i;
  }
}

TEST(AY8910Tone, ShortenedPeriodRestartsThePhase) {
  // One sample is one chip period: period 100 would flip at sample 99. At
  // sample 55 the period drops to 10, below the phase already counted: the
  // flip-flop flips at once and the new period counts from there.
  TAYMachine m(TAYMachine::OnePeriodRate);
  m.Write(0, 100);
  m.Write(7, 0x3E);
  m.Write(8, 15);
  m.Write(0, 10, 55 * 8);
  std::vector<int32_t> a = m.RunA(1);
  for (size_t i = 0; i < 80; ++i) {
    const bool high = (i >= 55 && i < 64) || (i >= 74);
    ASSERT_EQ(a[i], high ? 65535 : 0) << "sample " << i;
  }
}

TEST(AY8910Mixer, ToneAndNoiseCombinePerChannel) {
  // Channel A with tone period 3 and noise period 2, one chip period per
  // sample; B and C at full volume with everything off are steady.
  auto run = [](uint8_t mixer) {
    TAYMachine m(TAYMachine::OnePeriodRate);
    m.Write(0, 3);
    m.Write(6, 2);
    m.Write(7, mixer);
    for (uint8_t r : {8, 9, 10}) m.Write(r, 15);
    return m.Run(4);
  };
  auto silent = run(0x3F), tone = run(0x3E), noise = run(0x37), both = run(0x36);
  EXPECT_EQ(silent[0], std::vector<int32_t>(silent[0].size(), 65535)) << "no tone, no noise: the level alone";
  for (auto* channels : {&silent, &tone, &noise, &both}) {
    EXPECT_EQ((*channels)[1], std::vector<int32_t>(silent[1].size(), 65535));
    EXPECT_EQ((*channels)[2], (*channels)[1]);
  }
  for (size_t i = 0; i < tone[0].size(); ++i) {
    ASSERT_EQ(tone[0][i], ((i + 1) / 3) % 2 ? 65535 : 0) << i;  // flips at samples 2, 5, 8, ...
    ASSERT_EQ(both[0][i], tone[0][i] && noise[0][i] ? 65535 : 0) << i;
  }
  EXPECT_EQ(noise[0][0], 0) << "the first noise output is bit 16 of FFFFh";
  EXPECT_NE(std::set<int32_t>(noise[0].begin(), noise[0].end()).size(), 1u);
}

TEST(AY8910Noise, SeventeenBitSequenceOfFullLength) {
  // Noise period 1 shifts the register every second sample. A full cycle of
  // 131071 shifts shows each state twice: bit 16 is set in 65535 of them.
  TAYMachine m(TAYMachine::OnePeriodRate);
  m.Write(6, 1);
  m.Write(7, 0x37);
  m.Write(8, 15);
  const size_t cycle = 2 * 131071;
  const int frames = static_cast<int>(cycle / 4375);
  std::vector<int32_t> a = m.RunA(frames);
  const int32_t rest = static_cast<int32_t>(cycle - a.size());
  m.Chip->UpdateTo(rest * 8, TAYMachine::Clock);
  a.insert(a.end(), m.Chip->BufferA()->Data(), m.Chip->BufferA()->Data() + rest);
  ASSERT_EQ(a.size(), cycle);
  EXPECT_EQ(m.Chip->NoiseSeed(), 0xFFFFu) << "back at the start after one cycle";
  EXPECT_EQ(std::count(a.begin(), a.end(), 65535), 2 * 65535);
  EXPECT_EQ(std::count(a.begin(), a.end(), 0), 2 * 65536);
}

TEST(AY8910Noise, PeriodSetsTheShiftRate) {
  for (uint8_t period : {1, 5, 31}) {
    TAYMachine m(TAYMachine::OnePeriodRate);
    m.Write(6, period | 0xE0);  // the upper bits are ignored
    EXPECT_EQ(m.Read(6), period);
    m.Write(7, 0x37);
    m.Write(8, 15);
    std::vector<size_t> runs = InnerRuns(m.RunA(8));
    ASSERT_GT(runs.size(), 20u);
    for (size_t run : runs) ASSERT_EQ(run % (2u * period), 0u) << "period " << int(period) << " run " << run;
  }
}

TEST(AY8910Output, WritesLandOnTheirSample) {
  // Sample of tact t at 44100 Hz: t * 44100 / 1750000 rounded, halves away.
  struct TCase {
    int32_t Tacts;
    size_t Sample;
  };
  for (TCase c : {TCase{19, 0}, TCase{20, 1}, TCase{17500, 441}, TCase{34990, 882}}) {
    TAYMachine m;
    m.Write(7, 0x3F);
    m.Write(8, 15);
    m.Write(8, 9, c.Tacts);
    std::vector<int32_t> a = m.RunA(1);
    ASSERT_EQ(a.size(), 882u);
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_EQ(a[i], i < c.Sample ? 65535 : m.Chip->Level(19)) << "tact " << c.Tacts << " sample " << i;
  }
}

TEST(AY8910Output, SoundOffGivesSilenceAndFreezesTheGenerators) {
  TAYMachine m;
  m.Write(0, 10);
  m.Write(7, 0x3E);
  m.Write(8, 15);
  m.Chip->SoundEnabled = false;
  m.Chip->BufferA()->Fill(7);
  m.Write(8, 14, 17500);
  EXPECT_EQ(m.Chip->RenderedSamples(), 0);
  EXPECT_EQ(m.RunA(2), std::vector<int32_t>(2 * 882, 0));
  m.Chip->SoundEnabled = true;
  std::vector<int32_t> a = m.RunA(1);
  EXPECT_EQ(a[0], 0) << "the tone starts where it stopped";
  EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()), (std::set<int32_t>{0, m.Chip->Level(29)}));
}

TEST(AY8910Output, WithoutAnOutputNothingIsWritten) {
  TAYMachine m(0);
  m.Write(8, 15, 1000);
  EXPECT_EQ(m.Chip->BufferA()->Count(), 0);
  EXPECT_TRUE(m.RunA(1).empty());
  EXPECT_EQ(m.Chip->RenderedSamples(), 0);
}

TEST(AY8910Stereo, ChannelsArePannedAThenBThenC) {
  TAYMachine m;
  EXPECT_EQ(m.Chip->BufferA()->Name(), "SBufferNameAY1");
  EXPECT_EQ(m.Chip->BufferB()->Name(), "SBufferNameAY2");
  EXPECT_EQ(m.Chip->BufferC()->Name(), "SBufferNameAY3");
  EXPECT_EQ(m.Chip->BufferA()->DeviceName(), "AY8910");
  // With one channel at full level the mix shows its placement: A leans
  // left (256 / 32), C right (32 / 256), B sits in the middle. The mix
  // averages the three channel buffers.
  struct TCase {
    uint8_t Register;
    int32_t Left, Right;
  };
  for (TCase c : {TCase{8, 65535 / 3, 8191 / 3}, TCase{9, 65535 / 3, 65535 / 3}, TCase{10, 8191 / 3, 65535 / 3}}) {
    TAYMachine one;
    one.Write(7, 0x3F);
    one.Write(c.Register, 15);
    one.EndFrame();
    one.Sound()->Mix(true);
    EXPECT_EQ(one.Sound()->PrimaryLeft().Get(100), c.Left) << int(c.Register);
    EXPECT_EQ(one.Sound()->PrimaryRight().Get(100), c.Right) << int(c.Register);
    one.Sound()->Mix(false);
    EXPECT_EQ(one.Sound()->PrimaryLeft().Get(100), 65535 / 3) << "mono ignores the pans";
  }
}
