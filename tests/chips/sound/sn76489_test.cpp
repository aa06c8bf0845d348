/*
 * Drives the SN76489 sound chip inside a bare machine and checks both its registers and the
 * samples it renders. Each case builds a fresh TSNMachine and feeds it command bytes through
 * Write, which first renders the chip up to the given tact. Run then collects whole frames of
 * samples. Changes and Frequency turn those samples into the positions of level changes and an
 * average tone frequency, so pitch, noise timing and state restore are judged from the sound
 * itself as well as from register reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "chips/sound/sn76489.h"
#include "computer/computer.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {

// A machine with only the sound chip, clocked like the ColecoVision (chip
// and machine at 3 579 545 Hz, 50 frames per second). Writes arrive at
// given tacts of the frame, each after bringing the chip up to date.
class TSNMachine : public TComputer {
 public:
  static constexpr int32_t Clock = 3579545;

  explicit TSNMachine(int32_t sample_rate = 44100) {
    SetFrequency(Clock);
    Sound()->HasSound = true;
    Chip = CreateDevice<TSN76489>("SN76489");
    Chip->SetClock(Clock);
    AfterConstruction();
    // The buffer holds one 50 Hz frame, rounded up: 44100 gives (44100 + 49) / 50 = 882 samples,
    // and a rate of 0 gives an empty buffer.
    Sound()->Setup(sample_rate, sample_rate > 0 ? (sample_rate + 49) / 50 : 0);
  }
  const char* ClassName() const override { return "TSNMachine"; }

  void Write(std::initializer_list<uint8_t> bytes, int32_t tacts = 0) {
    // Rendering up to the tact first makes the new register values take effect at that tact rather
    // than at the start of the frame.
    Chip->Render(tacts, Frequency());
    for (uint8_t b : bytes) Chip->Write(b);
  }
  void EndFrame() override { Chip->EndFrame(); }
  // Ends the current frame and frames - 1 more; their samples in order.
  std::vector<int32_t> Run(int frames) {
    std::vector<int32_t> out;
    for (int f = 0; f < frames; ++f) {
      EndFrame();
      // The chip's buffer is reused each frame, so its samples are copied out before the next
      // EndFrame overwrites them.
      out.insert(out.end(), Chip->Buffer()->Data(), Chip->Buffer()->Data() + Chip->Buffer()->Count());
    }
    return out;
  }

  TSN76489* Chip;
};

// Samples where the signal changes from one sample to the next.
std::vector<size_t> Changes(const std::vector<int32_t>& samples) {
  std::vector<size_t> at;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i] != samples[i - 1]) at.push_back(i);
  return at;
}

// Average frequency from rising edges: the number of cycles between the first and last rise, times
// the rate, over the samples between them. A 440 Hz tone at 44100 rises about every 100 samples.
// Fewer than three rises give 0.
double Frequency(const std::vector<int32_t>& samples, int32_t rate) {
  std::vector<size_t> rises;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i] > samples[i - 1]) rises.push_back(i);
  if (rises.size() < 3) return 0;
  return rate * double(rises.size() - 1) / double(rises.back() - rises.front());
}

}  // namespace

TEST(SN76489, ToneFrequencyAndAttenuation) {
  // Latch 0x8E with data 0x0F gives period 0x0F << 4 | 0xE = 254, and 0x80 with 0x20 gives 512.
  // The volume byte's low nibble is the attenuation. A raised output reaches a quarter of the
  // table level.
  struct Case {
    uint8_t Latch, Data, Volume;  // tone 1 period low bits, high bits, attenuator
    double Hz;                     // 0: silent
    int32_t High;                  // level while the output is up
  } cases[] = {
      {0x8E, 0x0F, 0x90, 3579545.0 / (32 * 254), 65535 / 4},  // period 254: 440.4 Hz
      {0x80, 0x20, 0x90, 3579545.0 / (32 * 512), 65535 / 4},
      {0x8E, 0x0F, 0x92, 3579545.0 / (32 * 254), TSN76489::Volume(2) / 4},
      {0x8E, 0x0F, 0x9F, 0, 0},  // attenuation 15 silences the tone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Volume));
    TSNMachine m;
    m.Write({c.Latch, c.Data, c.Volume});
    // Fifty frames give one second of samples.
    const std::vector<int32_t> samples = m.Run(50);
    int32_t high = 0;
    for (int32_t s : samples) high = std::max(high, s);
    EXPECT_EQ(high, c.High);
    if (c.Hz > 0) {
      EXPECT_NEAR(Frequency(samples, 44100), c.Hz, c.Hz * 0.005);
    }
  }
}

TEST(SN76489, VolumeTableFallsByTwoDecibelsASetting) {
  EXPECT_EQ(TSN76489::Volume(0), 65535);
  // Each step lowers the level by a factor of 10^(-1/10), within one unit. Attenuation 15 is
  // pinned to silence instead of following the curve.
  for (int k = 1; k < 15; ++k) EXPECT_NEAR(TSN76489::Volume(k), 65535 * std::pow(10.0, -k / 10.0), 1.0) << k;
  EXPECT_EQ(TSN76489::Volume(15), 0);
}

TEST(SN76489, RegisterWrites) {
  TSNMachine m;
  // 0x05 has its top bit clear, so it is a data byte while nothing is latched yet.
  m.Write({0x05});
  EXPECT_EQ(m.Chip->TonePeriod(0), 0) << "a data byte before any latch is dropped";
  // 0xA3 latches tone 1's period and sets its low four bits to 3. The data byte 0x3F supplies the
  // upper six bits, giving 0x3F3.
  m.Write({0xA3, 0x3F});
  EXPECT_EQ(m.Chip->TonePeriod(1), 0x3F3);
  EXPECT_EQ(m.Chip->LastChannel(), 2);
  m.Write({0xB7, 0x01});  // a volume latch leaves the tone latched
  EXPECT_EQ(m.Chip->ToneVolume(1), 7);
  // The data byte went to the tone period latched earlier: its upper bits become 0x01 while the
  // low nibble 3 stays, giving 0x013.
  EXPECT_EQ(m.Chip->TonePeriod(1), 0x013);
  // 0xCA sets tone 2's low bits to 0xA, and 0xD4 and 0xF9 set the tone 2 and noise attenuators to
  // 4 and 9.
  m.Write({0xCA, 0xD4, 0xF9});
  EXPECT_EQ(m.Chip->TonePeriod(2), 0x00A);
  EXPECT_EQ(m.Chip->ToneVolume(2), 4);
  EXPECT_EQ(m.Chip->NoiseVolume(), 9);
  m.Write({0xEF});
  EXPECT_EQ(m.Chip->NoiseControl(), 7);
  // Writing the noise control also restarts the noise shift register from its seed.
  EXPECT_EQ(m.Chip->NoiseRegister(), TSN76489::NoiseSeed);
}

TEST(SN76489, NoiseControlThreeFollowsToneThree) {
  // The same chip twice: once listening to tone 3, once to the noise it drives.
  auto play = [](uint8_t noise_control, int tone3_period, bool listen_to_noise) {
    TSNMachine m;
    m.Write({uint8_t(0xC0 | (tone3_period & 15)), uint8_t(tone3_period >> 4), noise_control});
    m.Write({listen_to_noise ? uint8_t(0xDF) : uint8_t(0xD0), listen_to_noise ? uint8_t(0xF0) : uint8_t(0xFF)});
    return m.Run(20);
  };
  for (uint8_t control : {uint8_t(0xE3), uint8_t(0xE7)}) {
    SCOPED_TRACE(int(control));
    const std::vector<size_t> flips = Changes(play(control, 300, false));
    const std::vector<size_t> noise = Changes(play(control, 300, true));
    ASSERT_GT(noise.size(), 20u);
    // Every noise change must fall on a sample where tone 3 flipped, which shows the noise is
    // clocked by tone 3's output.
    for (size_t at : noise) EXPECT_TRUE(std::binary_search(flips.begin(), flips.end(), at)) << "noise moved at " << at;
    // At half the tone rate the noise runs through the same sequence at half the speed.
    const std::vector<int32_t> fast = play(control, 300, true);
    const std::vector<size_t> early = Changes(std::vector<int32_t>(fast.begin(), fast.begin() + fast.size() / 2));
    // At the doubled period, the 20 frames of noise should change about as often as the first 10
    // frames at the shorter period, within 2 changes.
    EXPECT_NEAR(double(Changes(play(control, 600, true)).size()), double(early.size()), 2.0);
  }
  // A fixed noise rate ignores tone 3.
  const size_t fixed = Changes(play(0xE4, 300, true)).size();
  EXPECT_EQ(Changes(play(0xE4, 600, true)).size(), fixed);
}

TEST(SN76489, PeriodicAndWhiteNoise) {
  auto noise_bits = [](uint8_t control) {
    // About 6991 samples per second.
    TSNMachine m(TSNMachine::Clock / 512);  // one noise shift per sample at the fastest rate
    m.Write({control, 0xF0});
    std::vector<int32_t> bits;
    // Each sample becomes 0 or 1, so only the noise bit is compared.
    for (int32_t s : m.Run(2)) bits.push_back(s != 0);
    return bits;
  };
  const std::vector<int32_t> periodic = noise_bits(0xE0), white = noise_bits(0xE4);
  ASSERT_GT(periodic.size(), 200u);
  // Periodic noise must repeat every 15 samples from sample 50 on. White noise from the same seed
  // must not.
  for (size_t i = 50; i < 150; ++i) EXPECT_EQ(periodic[i], periodic[i + 15]) << i;
  bool repeats = true;
  for (size_t i = 50; i < 150; ++i) repeats = repeats && white[i] == white[i + 15];
  EXPECT_FALSE(repeats);
}

TEST(SN76489, NoSamplesWithoutASampleRate) {
  TSNMachine m(0);
  // The rate of 0 leaves the buffer empty, yet this write at tact 30000 must still reach the
  // registers.
  m.Write({0x8E, 0x0F, 0x90}, 30000);
  m.Run(3);
  EXPECT_EQ(m.Chip->TonePeriod(0), 254) << "registers work while nothing is rendered";
  // A rate given later starts sound from the registers already written.
  m.Sound()->Setup(44100, 882);
  EXPECT_GT(Frequency(m.Run(10), 44100), 400);
}

TEST(SN76489, SoundSwitchedOffGivesSilence) {
  TSNMachine m;
  m.Write({0x8E, 0x0F, 0x90});
  // Switched off after the tone was set, the output must still be all zero.
  m.Chip->SoundEnabled = false;
  for (int32_t s : m.Run(2)) ASSERT_EQ(s, 0);
}

TEST(SN76489, StateContinuesTheWaveAndIsBoundedOnLoad) {
  TSNMachine straight, first;
  for (TSNMachine* m : {&straight, &first}) {
    m->Write({0x8E, 0x0F, 0x90, 0xA7, 0x03, 0xB2, 0xE5, 0xF3});
    m->Run(3);
    // A write at tact 12345 changes tone 2 in mid-frame before the save.
    m->Write({0xC9}, 12345);
    m->Run(1);  // documents are saved between frames
  }
  TMemoryStream stream;
  {
    TQrBinaryWriter writer(&stream);
    first.SaveState(writer);
  }
  TSNMachine second;
  stream.Seek(0);
  {
    TQrGroupBinaryReader reader(&stream);
    second.LoadState(reader);
  }
  // Equal samples mean the load restored counters and output levels, not just register values.
  EXPECT_EQ(second.Run(5), straight.Run(5));

  // Every value is out of range, and the load must bound it. LastChannel 9 becomes 3, Frequency1
  // keeps its low ten bits, volumes clamp to 0..15, NoiseControl to 7 and Noise to 0x1FFFF. The
  // names count channels from 1, as Frequency1 lands in TonePeriod(0).
  const std::string damaged =
      "group Machine\r\n  group SN76489\r\n    LastChannel = 9\r\n    Frequency1 = 99999\r\n"
      "    Volume1 = -4\r\n    Volume2 = 77\r\n    NoiseControl = 12\r\n    NoiseVolume = 16\r\n"
      "    Noise = -1\r\n    ValueA = 5\r\n    Counter1 = -100\r\n  end\r\nend\r\n";
  TMemoryStream bad(std::vector<uint8_t>(damaged.begin(), damaged.end()));
  TQrGroupTextReader reader(&bad);
  second.LoadState(reader);
  EXPECT_EQ(second.Chip->LastChannel(), 3);
  EXPECT_EQ(second.Chip->TonePeriod(0), 99999 & 0x3FF);
  EXPECT_EQ(second.Chip->ToneVolume(0), 0);
  EXPECT_EQ(second.Chip->ToneVolume(1), 15);
  EXPECT_EQ(second.Chip->NoiseControl(), 7);
  EXPECT_EQ(second.Chip->NoiseVolume(), 15);
  EXPECT_EQ(second.Chip->NoiseRegister(), 0x1FFFF);
  // Whatever was loaded, every sample stays within 0..65535.
  for (int32_t s : second.Run(2)) ASSERT_TRUE(s >= 0 && s <= 65535);
}
