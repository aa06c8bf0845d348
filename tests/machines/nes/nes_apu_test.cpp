// The sound processor: registers, the per-sample counters and the channel
// rules, on a console whose sound device runs at 44 100 samples a second.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/machine_registry.h"
#include "machines/nes/nes_apu.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {

// Members initialise in declaration order, so Owner must stay first: Nes binds to the machine
// Owner holds, and Apu binds to the sound processor Nes hands out. The cast assumes the registry's
// "TNES" class creates a TNES.
struct TSoundRig {
  std::unique_ptr<TMachine> Owner = CreateMachine(*FindMachineClass("TNES"));
  TNES& Nes = static_cast<TNES&>(*Owner);
  TNES_APU& Apu = *Nes.APU();
  // 735 samples a frame is 44 100 divided by 60 frames, which is the frame length the tests below
  // read back after EndFrame.
  TSoundRig() { Nes.Sound()->Setup(44100, 735); }
  // Renders up to the sample of that many tacts into the frame.
  void RenderTo(int32_t tacts) { Apu.Render(tacts, TNES::StandardClock); }
  // 40.5 tacts per sample at this rate.
  void RenderSamples(int32_t samples) {
    // Turns a target sample index into tacts: from position 0, 100 samples asks for 100 ×
    // StandardClock / 44 100 tacts, rounded down. The 64-bit product keeps (position + samples) ×
    // clock from overflowing 32 bits on long requests.
    RenderTo(static_cast<int32_t>((Apu.SamplePosition() + samples) * int64_t(TNES::StandardClock) / 44100));
  }
  int32_t Sample(int channel, int32_t index) const { return Apu.Buffer(channel)->Get(index); }
};

}  // namespace

// With a rate of 0, Render must produce no samples at all. Once the rate is restored, the same 10
// 000 tacts give 441 000 000 / 1 786 800 ≈ 246.8 samples, which the MulDiv named in the message
// rounds to 247.
TEST(NESAPU, NothingIsRenderedWithoutASampleRate) {
  TSoundRig rig;
  rig.Nes.Sound()->Setup(0, 0);
  rig.Apu.WriteRegister(0x4015, 0x01);
  rig.RenderTo(10000);
  EXPECT_EQ(rig.Apu.SamplePosition(), 0);
  rig.Nes.Sound()->Setup(44100, 735);
  rig.RenderTo(10000);
  EXPECT_EQ(rig.Apu.SamplePosition(), 247) << "MulDiv(10000, 44100, 1786800)";
}

// 1Dh at 4003h splits into length index 3 (top five bits) and period high 5, so the timer is 534h.
// Timer, LengthCounter and EnvelopeDecay are kept scaled by 65536. A3h at 4005h is sweep on, rate
// 2, shift 3 with the negate bit clear, which reads as an increase. Reads of 4000h and 4017h both
// give 64.
TEST(NESAPU, RegisterWrites) {
  TSoundRig rig;
  TNES_APU& apu = rig.Apu;
  apu.WriteRegister(0x4000, 0x8A);  // duty 2, envelope, volume 10
  apu.WriteRegister(0x4002, 0x34);
  apu.WriteRegister(0x4003, 0x1D);  // period high 5, length index 3
  const TNES_APU::TChannel& square = apu.Channels[TNES_APU::Square1];
  EXPECT_EQ(square.DutyLevel, 8);
  EXPECT_EQ(square.Volume, 10);
  EXPECT_TRUE(square.Envelope);
  EXPECT_TRUE(square.LengthCounterEnabled);
  EXPECT_EQ(square.StartTimer, 0x534);
  EXPECT_EQ(square.Timer, 0x534 * 65536);
  EXPECT_EQ(square.LengthCounter, 1 * 65536) << "table entry 3";
  EXPECT_EQ(square.EnvelopeDecay, 15 * 65536) << "the envelope restarts at 15";
  apu.WriteRegister(0x4005, 0xA3);
  const TNES_APU::TChannel& second = apu.Channels[TNES_APU::Square2];
  EXPECT_TRUE(second.SweepEnabled);
  EXPECT_EQ(second.SweepRate, 2);
  EXPECT_EQ(second.RightShift, 3);
  EXPECT_TRUE(second.SweepIncrease);
  apu.WriteRegister(0x400E, 0x85);
  EXPECT_EQ(apu.Channels[TNES_APU::Noise].StartTimer, 48);
  EXPECT_NE(apu.Channels[TNES_APU::Noise].NoiseType, 0);
  EXPECT_EQ(apu.Registers[0x0E], 0x85);
  EXPECT_EQ(apu.ReadRegister(0x4000), 64);
  EXPECT_EQ(apu.ReadRegister(0x4017), 64);
}

// Every sample must be either silent or full volume 15 × LevelStep. Over 14 700 samples, the share
// of high samples must land within 0.005 of 3/16. Each EndFrame renders a whole frame before its
// 735 samples are read.
TEST(NESAPU, DutyTwoIsHighForThreeStepsOfSixteen) {
  TSoundRig rig;
  rig.Apu.WriteRegister(0x4015, 0x01);
  rig.Apu.WriteRegister(0x4000, 0x3F);  // duty 0 (level 2), halted, volume 15
  rig.Apu.WriteRegister(0x4002, 0xFE);
  rig.Apu.WriteRegister(0x4003, 0x00);
  // Twenty frames, some 140 periods of the wave.
  int high = 0;
  for (int frame = 0; frame < 20; ++frame) {
    rig.Apu.EndFrame();
    for (int32_t s = 0; s < 735; ++s) {
      const int32_t value = rig.Sample(TNES_APU::Square1, s);
      ASSERT_TRUE(value == 0 || value == 15 * TNES_APU::LevelStep) << value;
      high += value != 0;
    }
  }
  EXPECT_NEAR(high / (20 * 735.0), 3.0 / 16.0, 0.005);
}

// Square 1 and noise both get lengths, so status bits 0 and 3 read set. Clearing square 1's enable
// keeps its status bit until another sample is rendered. From that sample on, square 1 outputs
// only 0 while the noise bit stays set.
TEST(NESAPU, DisablingDropsTheLengthAtTheNextSample) {
  TSoundRig rig;
  TNES_APU& apu = rig.Apu;
  apu.WriteRegister(0x4015, 0x0F);
  apu.WriteRegister(0x4000, 0xBF);
  apu.WriteRegister(0x4002, 0xFE);
  apu.WriteRegister(0x4003, 0x08);  // length 127
  apu.WriteRegister(0x400C, 0x3F);
  apu.WriteRegister(0x400F, 0x08);
  rig.RenderSamples(100);
  EXPECT_EQ(apu.ReadRegister(0x4015) & 0x09, 0x09);
  apu.WriteRegister(0x4015, 0x08);
  EXPECT_EQ(apu.ReadRegister(0x4015) & 0x01, 0x01) << "until the next sample";
  const int32_t next = apu.SamplePosition();
  rig.RenderSamples(50);
  EXPECT_EQ(apu.ReadRegister(0x4015) & 0x09, 0x08);
  for (int32_t s = next; s < next + 50; ++s) ASSERT_EQ(rig.Sample(TNES_APU::Square1, s), 0) << s;
}

// The noise shift register starts at 1. At the shortest period it must produce both levels within
// one frame, more than 100 samples of each; levels is indexed by whether a sample is non-zero.
TEST(NESAPU, NoiseStartsFromOneAndSounds) {
  TSoundRig rig;
  TNES_APU& apu = rig.Apu;
  EXPECT_EQ(apu.Channels[TNES_APU::Noise].NoiseReg, 1);
  apu.WriteRegister(0x4015, 0x08);
  apu.WriteRegister(0x400C, 0x3F);  // halted, volume 15
  apu.WriteRegister(0x400E, 0x00);  // shortest period
  apu.WriteRegister(0x400F, 0x08);
  rig.RenderSamples(2);
  EXPECT_EQ(rig.Sample(TNES_APU::Noise, 0), 15 * TNES_APU::LevelStep) << "bit 14 of 1 shifted once is clear";
  rig.RenderSamples(733);
  int levels[2] = {};
  for (int32_t s = 0; s < 735; ++s) ++levels[rig.Sample(TNES_APU::Noise, s) != 0];
  EXPECT_GT(levels[0], 100);
  EXPECT_GT(levels[1], 100);
}

// The first 100 samples are skipped. Over the rest, with its counters halted, the triangle must
// reach both 0 and 15 × LevelStep.
TEST(NESAPU, TriangleClimbsAndFallsWhileItsCountersRun) {
  TSoundRig rig;
  TNES_APU& apu = rig.Apu;
  apu.WriteRegister(0x4015, 0x04);
  apu.WriteRegister(0x4008, 0xFF);  // counters halted, linear 127
  apu.WriteRegister(0x400A, 0x80);
  apu.WriteRegister(0x400B, 0x08);
  rig.RenderSamples(735);
  int32_t lowest = 65535, highest = 0;
  for (int32_t s = 100; s < 735; ++s) {
    lowest = std::min(lowest, rig.Sample(TNES_APU::Triangle, s));
    highest = std::max(highest, rig.Sample(TNES_APU::Triangle, s));
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 15 * TNES_APU::LevelStep);
}

// Even when enabled and given a direct level of 7Fh, the DMC channel outputs only 0, and status
// bit 4 reads clear.
TEST(NESAPU, SampleChannelIsSilent) {
  TSoundRig rig;
  rig.Apu.WriteRegister(0x4015, 0x10);
  rig.Apu.WriteRegister(0x4011, 0x7F);
  rig.RenderSamples(100);
  for (int32_t s = 0; s < 100; ++s) ASSERT_EQ(rig.Sample(TNES_APU::DMC, s), 0);
  EXPECT_EQ(rig.Apu.ReadRegister(0x4015) & 0x10, 0);
}

// After 10 rendered samples, EndFrame renders the rest of the 735 and rewinds the position to 0. A
// duty-2 square at volume 15 is high for more than 300 of those samples. With SoundOn false,
// EndFrame leaves the whole frame at 0.
TEST(NESAPU, EndFrameCompletesTheFrameOrSilencesIt) {
  TSoundRig rig;
  rig.Apu.WriteRegister(0x4015, 0x01);
  rig.Apu.WriteRegister(0x4000, 0xBF);
  rig.Apu.WriteRegister(0x4002, 0xFE);
  rig.Apu.WriteRegister(0x4003, 0x00);
  rig.RenderSamples(10);
  rig.Apu.EndFrame();
  EXPECT_EQ(rig.Apu.SamplePosition(), 0);
  int high = 0;
  for (int32_t s = 0; s < 735; ++s) high += rig.Sample(TNES_APU::Square1, s) != 0;
  EXPECT_GT(high, 300);
  rig.Apu.SoundOn = false;
  rig.Apu.EndFrame();
  for (int32_t s = 0; s < 735; ++s) ASSERT_EQ(rig.Sample(TNES_APU::Square1, s), 0);
}
