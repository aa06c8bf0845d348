/*
 * Checks the sound chip's register file through TAYMachine. It covers what each register keeps of
 * a written byte, how periods are joined from two registers, and what a shape write, a reset and
 * SetClock change. It also checks the defaults of a chip built without the machine's setup, and
 * that a chip refuses an owner without sound.
 */
#include <gtest/gtest.h>

#include "chips/sound/ay8910_volumes.h"
#include "framework/errors.h"
#include "tests/chips/sound/ay8910_machine.h"

// The Read column shows what each register keeps. Coarse tone keeps 4 bits (F7h reads 07h), noise
// and amplitude keep 5, and shape keeps 4. Registers 14 and above read FFh, yet CurrentRegister
// still reports the selected number, even FFh.
TEST(AY8910Registers, WritesReadBack) {
  struct TCase {
    uint8_t Register, Written, Read;
  };
  const TCase cases[] = {
      {0, 0xFE, 0xFE}, {1, 0xF7, 0x07}, {2, 0x12, 0x12}, {3, 0x3A, 0x0A}, {4, 0x00, 0x00}, {5, 0xFF, 0x0F},
      {6, 0xFF, 0x1F}, {7, 0x38, 0x38}, {7, 0xC5, 0xC5}, {8, 0xFF, 0x1F}, {9, 0x2F, 0x0F}, {10, 0x10, 0x10},
      {11, 0xAB, 0xAB}, {12, 0xCD, 0xCD}, {13, 0xFE, 0x0E},
      {14, 0x55, 0xFF}, {15, 0x55, 0xFF}, {16, 0x55, 0xFF}, {0xFF, 0x55, 0xFF},  // no such registers
  };
  for (const TCase& c : cases) {
    TAYMachine m;
    m.Write(c.Register, c.Written);
    EXPECT_EQ(m.Read(c.Register), c.Read) << "register " << int(c.Register);
    EXPECT_EQ(m.Chip->CurrentRegister(), c.Register);
  }
}

// Register 12 is the high byte and 11 the low byte of the envelope period. The second write to
// register 3 replaces only the top bits of tone B: 0xC << 8 | 0xED = 0xCED.
TEST(AY8910Registers, PeriodsAreJoinedFromTheirHalves) {
  TAYMachine m;
  m.Write(12, 0x12);
  m.Write(11, 0x34);
  EXPECT_EQ(m.Chip->EnvelopePeriod(), 0x1234);
  m.Write(3, 0x0F);
  m.Write(2, 0xED);
  m.Write(3, 0x0C);
  EXPECT_EQ(m.Chip->TonePeriod(1), 0xCED);
  EXPECT_EQ(m.Chip->TonePeriod(0), 0);
  EXPECT_EQ(m.Chip->TonePeriod(2), 0);
}

// The upper nibble of the shape is dropped. Each write restarts the first period, at position -1
// for shapes with bit 2 set and at 32 for the others.
TEST(AY8910Registers, ShapeWriteRestartsTheEnvelope) {
  TAYMachine m;
  for (uint8_t shape = 0; shape < 16; ++shape) {
    m.Write(13, shape | 0xF0);
    EXPECT_EQ(m.Chip->EnvelopeShape(), shape);
    EXPECT_TRUE(m.Chip->EnvelopeFirstPeriod());
    EXPECT_EQ(m.Chip->EnvelopePosition(), shape & 4 ? -1 : 32) << int(shape);
  }
}

// Reset zeroes registers 0-13, except the mixer which reads FFh, and puts the noise seed and
// envelope back to their start. Clock, YM2149 and the volume table survive it.
TEST(AY8910Registers, ResetClearsRegistersButKeepsTheSetup) {
  TAYMachine m;
  for (uint8_t r = 0; r < 14; ++r) m.Write(r, 0x0F);
  m.Chip->SetClock(1500000);
  m.Chip->YM2149 = false;
  m.Chip->SetVolumeTable(AY8910PresetVolumes(8));
  m.RunA(1);
  m.Reset();
  for (uint8_t r = 0; r < 14; ++r) EXPECT_EQ(m.Read(r), r == 7 ? 0xFF : 0) << "register " << int(r);
  EXPECT_EQ(m.Chip->CurrentRegister(), 13) << "the last read selected it";
  EXPECT_EQ(m.Chip->NoiseSeed(), 0xFFFFu);
  EXPECT_EQ(m.Chip->EnvelopePosition(), 0);
  EXPECT_TRUE(m.Chip->EnvelopeFirstPeriod());
  EXPECT_EQ(m.Chip->Clock(), 1500000);
  EXPECT_FALSE(m.Chip->YM2149);
  EXPECT_EQ(FindAY8910VolumePreset(m.Chip->Volumes()), 8);
}

// A negative clock is raised to 1. TBare never calls SetClock, so its chip shows the defaults it
// was built with.
TEST(AY8910Registers, ClockAndDefaults) {
  TAYMachine m;
  EXPECT_EQ(m.Read(7), 0xFF) << "after power-on every mixer flag is off";
  m.Chip->SetClock(-5);
  EXPECT_EQ(m.Chip->Clock(), 1);
  m.Chip->SetClock(1773400);
  EXPECT_EQ(m.Chip->Clock(), 1773400);

  struct TBare : TComputer {
    TBare() { Chip = CreateDevice<TAY8910>("AY8910"); }
    const char* ClassName() const override { return "TBare"; }
    TAY8910* Chip;
  } bare;
  EXPECT_EQ(bare.Chip->Clock(), TAY8910::DefaultClock);
  EXPECT_TRUE(bare.Chip->YM2149);
  EXPECT_TRUE(bare.Chip->SoundEnabled);
  EXPECT_EQ(FindAY8910VolumePreset(bare.Chip->Volumes()), AY8910DefaultVolumePreset);
}

// Construction throws both for a machine without a sound device and for no machine at all.
TEST(AY8910Registers, NeedsASoundDevice) {
  struct TSilent : TMachine {
    const char* ClassName() const override { return "TSilent"; }
  } silent;
  EXPECT_THROW(TAY8910(&silent, "AY8910"), EEmulatorError);
  EXPECT_THROW(TAY8910(nullptr, "AY8910"), EEmulatorError);
}
