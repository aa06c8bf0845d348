#include <gtest/gtest.h>

#include "tests/chips/storage_test_machine.h"

namespace {
int64_t CountOnes(const TTape& tape) {
  int64_t ones = 0;
  for (int64_t i = 0; i < tape.Length; ++i) ones += tape.Bit(i);
  return ones;
}

}  // namespace

TEST(Tape, HalfASecondOfLevelOneRecords22050Bits) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 44100;
  tape.StartRecording();
  tape.Record(true, 3.0);
  tape.Record(false, 3.5);
  EXPECT_EQ(CountOnes(tape), 22050);
  EXPECT_EQ(tape.Length, 22051);
  EXPECT_FALSE(tape.Bit(22050));
}

TEST(Tape, RecordingFillsEachIntervalWithTheLevelBeforeTheEdge) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 1024;  // times in 1/1024 s are exact binary fractions
  tape.StartRecording();
  // Edges at bits 0, 10, 25 and 26; the head rests at bit 40.
  tape.Record(false, 0.0);
  tape.Record(true, 10 / 1024.0);
  tape.Record(false, 25 / 1024.0);
  tape.Record(true, 26 / 1024.0);
  tape.LevelAt(40 / 1024.0);
  ASSERT_EQ(tape.Length, 41);
  std::string bits;
  for (int i = 0; i < tape.Length; ++i) bits += tape.Bit(i) ? '1' : '0';
  EXPECT_EQ(bits, std::string(10, '0') + std::string(15, '1') + "0" + std::string(15, '1'));

  // Recording over the middle of a tape replaces what was there.
  tape.Stop();
  tape.RewindToStart();
  tape.StartRecording();
  tape.Record(false, 1.0);
  tape.Record(true, 1.0 + 30 / 1024.0);
  EXPECT_EQ(CountOnes(tape), 11);
}

TEST(Tape, PlayingStartsAtTheHeadAndStopsOnTheLastBit) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 1000;
  tape.SetLength(16);
  for (int i = 0; i < 8; ++i) tape.SetBit(i * 2, true);
  tape.Seek(4);
  tape.Play();
  EXPECT_TRUE(tape.LevelAt(100.0));  // the bit under the head, no movement yet
  EXPECT_EQ(tape.Position, 4);
  EXPECT_TRUE(tape.LevelAt(100.003));
  EXPECT_EQ(tape.Position, 7);
  EXPECT_FALSE(tape.LevelAt(100.020));
  EXPECT_EQ(tape.Position, 15);
  EXPECT_EQ(tape.State, TTape::Stopped);
  EXPECT_TRUE(tape.Bit(16));  // past the end reads as 1
  EXPECT_TRUE(tape.Bit(-1));

  tape.Play();  // near the end: rewinds first
  EXPECT_EQ(tape.Position, 0);
  tape.Clear();
  EXPECT_EQ(tape.Length, 0);
  EXPECT_TRUE(tape.LevelAt(101.0));
}

TEST(Tape, FractionsAccumulateAcrossCalls) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 44100;
  tape.SetLength(100000);
  tape.Play();
  const int clock = 3494400;
  int64_t tacts = 0;
  for (; tacts + 225 <= clock; tacts += 225) tape.LevelAt(TExtended(tacts) / clock);
  tape.LevelAt(TExtended(tacts) / clock);
  // 0.0126 bits per tact: the last call, at 3 494 250 tacts, is 44 098.107 bits in.
  ASSERT_EQ(tacts, 3494250);
  EXPECT_EQ(tape.Position, 44098);
  EXPECT_NEAR(double(tape.Fraction), 0.107, 0.001);
}

TEST(Tape, TimeGoingBackwardsRestartsTheTimeBase) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 1000;
  tape.SetLength(100000);
  tape.Play();
  tape.LevelAt(50.0);
  tape.LevelAt(50.5);
  EXPECT_EQ(tape.Position, 500);
  tape.LevelAt(2.0);  // an older state was loaded
  EXPECT_EQ(tape.Position, 500);
  tape.LevelAt(2.25);
  EXPECT_EQ(tape.Position, 750);
}

TEST(Tape, PauseHoldsTheHeadAndStopsRecording) {
  TTape tape(nullptr, "Tape");
  tape.SampleRate = 1024;
  tape.StartRecording();
  tape.Record(true, 0.0);
  tape.TogglePause();
  tape.Record(false, 5.0);
  EXPECT_EQ(tape.Length, 1);
  tape.TogglePause();
  tape.Record(false, 6.0);  // the first movement after the pause starts from now
  EXPECT_EQ(tape.Length, 1);
  EXPECT_FALSE(tape.Bit(0));
  tape.Record(true, 6.0 + 2 / 1024.0);
  EXPECT_EQ(tape.Length, 3);
}

TEST(Tape, SeekAndSetLengthClamp) {
  TTape tape(nullptr, "Tape");
  int changes = 0;
  tape.OnChange = [&] { ++changes; };
  tape.SetLength(100);
  tape.Seek(1000);
  EXPECT_EQ(tape.Position, 99);
  tape.Seek(99);
  tape.Seek(-5);
  EXPECT_EQ(tape.Position, 0);
  EXPECT_EQ(changes, 2);
  tape.WindToEnd();
  tape.SetLength(10);
  EXPECT_EQ(tape.Position, 9);
  tape.SetLength(int64_t(1) << 40);
  EXPECT_EQ(tape.Length, TTape::MaxLength);
}
