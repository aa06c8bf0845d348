/*
 * Checks the one-bit speaker and the eight-bit converter, which fill their sound buffers the same
 * way. A level change first fills the buffer from the last position up to the change's sample with
 * the old level, then takes the new level. EndFrame fills the rest of the frame and returns to
 * sample 0. Positions come from tacts scaled by 10 000 / 1 000 000 and rounded to the nearest
 * sample.
 */
#include <gtest/gtest.h>

#include "chips/sound/covox.h"
#include "chips/sound/speaker.h"
#include "computer/computer.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "output/sound_device.h"

namespace {

// 1 MHz clock and 10 000 samples per second: one sample every 100 tacts,
// 100 samples in a 10 000-tact frame.
class TBeeperMachine : public TComputer {
 public:
  TBeeperMachine() {
    SetFrequency(1000000);
    Sound()->HasSound = true;
    Speaker = new TSpeaker(this, "Speaker");
    Covox = new TCovox(this, "Covox");
    // 10 000 samples per second, with 100 in each frame buffer.
    Sound()->Setup(10000, 100);
  }
  const char* ClassName() const override { return "TBeeperMachine"; }
  TSpeaker* Speaker;
  TCovox* Covox;
};

// Copies the frame's samples out, so a whole buffer compares in one EXPECT_EQ.
std::vector<int32_t> Samples(const TSoundBuffer& buffer) {
  return std::vector<int32_t>(buffer.Data(), buffer.Data() + buffer.Count());
}

}  // namespace

TEST(Speaker, FillsUpToEachChangeWithTheOldLevel) {
  TBeeperMachine m;
  TSoundBuffer& b = *m.Speaker->Buffer();
  EXPECT_EQ(b.Name(), "SBufferNameSpeaker");
  m.Speaker->SetLevel(true, 1000, 1000000);   // sample 10
  m.Speaker->SetLevel(false, 2049, 1000000);  // 20.49 rounds to 20
  m.Speaker->SetLevel(true, 2050, 1000000);   // 20.5 rounds to 21
  // The position is the sample the last change was filled up to.
  EXPECT_EQ(m.Speaker->Position(), 21);
  m.Speaker->EndFrame();
  EXPECT_EQ(m.Speaker->Position(), 0);
  EXPECT_EQ(b.Get(9), 0);
  EXPECT_EQ(b.Get(10), 65535);
  EXPECT_EQ(b.Get(19), 65535);
  EXPECT_EQ(b.Get(20), 0);
  EXPECT_EQ(b.Get(21), 65535);
  EXPECT_EQ(b.Get(99), 65535);
}

TEST(Speaker, TwoWritesAtOneSampleLeaveOnlyTheLast) {
  TBeeperMachine m;
  TSoundBuffer& b = *m.Speaker->Buffer();
  m.Speaker->SetLevel(true, 500, 1000000);
  m.Speaker->SetLevel(false, 510, 1000000);  // same sample index 5: an empty fill
  m.Speaker->EndFrame();
  // The false level fills from sample 5 to the end, and the level before sample 5 was 0, so the
  // one-sample pulse leaves no trace.
  EXPECT_EQ(Samples(b), std::vector<int32_t>(100, 0));
}

TEST(Speaker, FrameWithoutWritesCarriesTheLevel) {
  TBeeperMachine m;
  // 9990 tacts round to sample 100, the frame's end. The next frame has no writes and must keep
  // the raised level throughout.
  m.Speaker->SetLevel(true, 9990, 1000000);
  m.Speaker->EndFrame();
  m.Speaker->EndFrame();  // the next frame: no writes at all
  EXPECT_EQ(Samples(*m.Speaker->Buffer()), std::vector<int32_t>(100, 65535));
}

TEST(Speaker, DisabledSoundLeavesTheBufferSilent) {
  TBeeperMachine m;
  TSoundBuffer& b = *m.Speaker->Buffer();
  m.Speaker->SoundEnabled = false;
  // Filling with 7 first shows that EndFrame writes silence over the buffer instead of leaving it.
  b.Fill(7);
  m.Speaker->EndFrame();
  EXPECT_EQ(Samples(b), std::vector<int32_t>(100, 0));
  m.Speaker->SetLevel(true, 100, 1000000);
  m.Speaker->SetLevel(false, 5000, 1000000);
  EXPECT_EQ(Samples(b), std::vector<int32_t>(100, 0));
  // While disabled, the speaker neither fills the buffer nor keeps the new level.
  EXPECT_FALSE(m.Speaker->Value());
}

TEST(Speaker, WithoutSoundWritesAreNotRecorded) {
  TBeeperMachine m;
  // Without sound, the speaker ignores level changes entirely.
  m.Sound()->HasSound = false;
  m.Speaker->SetLevel(true, 100, 1000000);
  EXPECT_FALSE(m.Speaker->Value());
  EXPECT_EQ(m.Speaker->Position(), 0);
  m.Covox->Write(0x80, 100, 1000000);  // the converter keeps its value
  EXPECT_EQ(m.Covox->Value(), 0x80);
}

TEST(Speaker, WritesPastTheFrameStayInsideTheBuffer) {
  TBeeperMachine m;
  m.Speaker->SetLevel(true, 20000, 1000000);  // sample 200 of a 100-sample frame
  m.Speaker->SetLevel(false, 20100, 1000000);
  m.Speaker->EndFrame();
  // Writes far past the end stay within the 100 samples, and the final false level leaves sample
  // 99 at 0.
  EXPECT_EQ(m.Speaker->Buffer()->Get(99), 0);
  m.Speaker->SetLevel(true, 100, 0);  // no clock: position 0
  EXPECT_EQ(m.Speaker->Position(), 0);
}

TEST(Covox, LevelsAndFills) {
  EXPECT_EQ(TCovox::LevelOf(0xFF), 65535);
  // Each level is the byte times 257: 0x80 * 257 = 32896 and 0xFF * 257 = 65535.
  EXPECT_EQ(TCovox::LevelOf(0x80), 32896);
  EXPECT_EQ(TCovox::LevelOf(0), 0);
  TBeeperMachine m;
  TSoundBuffer& b = *m.Covox->Buffer();
  EXPECT_EQ(b.Name(), "SBufferNameCovox");
  m.Covox->Write(0x80, 3000, 1000000);
  m.Covox->Write(0xFF, 6000, 1000000);
  m.Covox->EndFrame();
  EXPECT_EQ(b.Get(29), 0);
  EXPECT_EQ(b.Get(30), 32896);
  EXPECT_EQ(b.Get(59), 32896);
  EXPECT_EQ(b.Get(60), 65535);
  EXPECT_GT(m.Covox->MeterLevel(), 90.0);
  m.Covox->SoundEnabled = false;
  m.Covox->EndFrame();
  EXPECT_EQ(b.Get(60), 0);
  // A disabled converter also drops its meter to 0.
  EXPECT_EQ(m.Covox->MeterLevel(), 0.0);
}

TEST(Speaker, StateAndSettingsKeys) {
  TBeeperMachine m;
  m.Speaker->SetLevel(true, 100, 1000000);
  m.Covox->Write(0x42, 100, 1000000);
  m.Speaker->SoundEnabled = false;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    m.Speaker->SaveState(writer);
    m.Covox->SaveState(writer);
    m.Speaker->SaveSettings(writer);
  }
  // State holds only the current values: 1 for the speaker and 0x42 = 66 for the converter. The
  // settings add SoundEnabled and the buffer's channel, pan and smoothing group.
  EXPECT_EQ(stream.Text(),
            "Value = 1\r\nValue = 66\r\nSoundEnabled = 0\r\ngroup Buffer\r\n  Channel = 0\r\n  LeftPan = 256\r\n"
            "  RightPan = 256\r\n  Smooth = 0\r\n  SmoothValue = 1\r\nend\r\n");
  // Reset returns both devices to level 0 and the speaker to sample 0.
  m.Reset();
  EXPECT_FALSE(m.Speaker->Value());
  EXPECT_EQ(m.Covox->Value(), 0);
  EXPECT_EQ(m.Speaker->Position(), 0);
}
