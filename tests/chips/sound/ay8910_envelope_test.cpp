#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chips/sound/ay8910_volumes.h"
#include "tests/chips/sound/ay8910_machine.h"

namespace {

// A table whose 32 levels all differ, so each sample names its position.
constexpr int DistinctLevels = 6;

// Channel A plays the envelope alone (no tone, no noise).
void PlayEnvelope(TAYMachine& m, uint8_t shape, uint16_t period) {
  m.Chip->SetVolumeTable(AY8910PresetVolumes(DistinctLevels));
  m.Write(7, 0x3F);
  m.Write(8, 0x10);
  m.Write(11, period & 0xFF);
  m.Write(12, period >> 8);
  m.Write(13, shape);
}

// Envelope positions read back from channel A's samples.
std::vector<int> Positions(const TAYMachine& m, const std::vector<int32_t>& samples) {
  std::vector<int> positions;
  for (int32_t level : samples) {
    int p = 0;
    while (p < 32 && m.Chip->Level(p) != level) ++p;
    positions.push_back(p);
  }
  return positions;
}

// Expected positions, one per envelope step: "D" falls 31..0, "U" rises
// 0..31; then the hold value repeats, or (hold -1) the pattern repeats.
std::vector<int> Expected(const std::string& pattern, int hold, size_t count) {
  std::vector<int> out;
  while (out.size() < count) {
    for (char c : pattern) {
      if (c == 'D')
        for (int p = 31; p >= 0; --p) out.push_back(p);
      if (c == 'U')
        for (int p = 0; p <= 31; ++p) out.push_back(p);
    }
    if (hold >= 0) out.resize(count, hold);
  }
  out.resize(count);
  return out;
}

}  // namespace

TEST(AY8910Envelope, EveryShapeFollowsItsSteps) {
  struct TCase {
    uint8_t Shape;
    const char* Pattern;
    int Hold;
  };
  const TCase cases[] = {
      {0, "D", 0},   {1, "D", 0},   {2, "D", 0},  {3, "D", 0},  // decay, then 0
      {4, "U", 0},   {5, "U", 0},   {6, "U", 0},  {7, "U", 0},  // attack, then 0
      {8, "D", -1},                                           // repeated decay
      {9, "D", 0},                                            // decay, then 0
      {10, "DU", -1},  // decay, attack, ...: each end lasts two steps
      {11, "D", 31},                                          // decay, then maximum
      {12, "U", -1},                                          // repeated attack
      {13, "U", 31},                                          // attack, then maximum
      {14, "UD", -1},                                         // attack, decay, ...
      {15, "U", 0},                                           // attack, then 0
  };
  for (const TCase& c : cases) {
    // Period 1 at one chip period per sample: one envelope step per sample,
    // the first one at the very first sample after the shape write.
    TAYMachine m(TAYMachine::OnePeriodRate);
    PlayEnvelope(m, c.Shape, 1);
    std::vector<int> got = Positions(m, m.RunA(1));
    got.resize(200);
    EXPECT_EQ(got, Expected(c.Pattern, c.Hold, 200)) << "shape " << int(c.Shape);
  }
}

TEST(AY8910Envelope, PeriodSetsTheStepLength) {
  TAYMachine m(TAYMachine::OnePeriodRate);
  PlayEnvelope(m, 12, 100);
  std::vector<int> got = Positions(m, m.RunA(1));
  // Step k comes at sample 100 k - 1; before the first one the attack reads 0.
  for (size_t i = 0; i < 4375; ++i) {
    const size_t k = (i + 1) / 100;
    ASSERT_EQ(got[i], k ? static_cast<int>((k - 1) % 32) : 0) << i;
  }
}

TEST(AY8910Envelope, LongPeriodsStillStep) {
  // 8000h and more chip periods times 65536 pass the signed 32-bit range.
  for (uint16_t period : {0x7FFF, 0x8000, 0xFFFF}) {
    TAYMachine m;
    PlayEnvelope(m, 12, period);
    EXPECT_EQ(m.Chip->EnvelopePeriod(), period);
    std::vector<int> got = Positions(m, m.RunA(200));  // four seconds
    std::vector<size_t> changes;
    for (size_t i = 1; i < got.size(); ++i)
      if (got[i] != got[i - 1]) {
        ASSERT_EQ(got[i], (got[i - 1] + 1) % 32) << "period " << period;
        changes.push_back(i);
      }
    const double samples_per_step = period * 65536.0 / std::trunc(1750000.0 / 44100 * 8192);
    ASSERT_GE(changes.size(), 5u) << "period " << period;
    const double measured = static_cast<double>(changes.back() - changes.front()) / static_cast<double>(changes.size() - 1);
    EXPECT_NEAR(measured, samples_per_step, 1.0) << "period " << period;
    RecordProperty("SamplesPerStep" + std::to_string(period), std::to_string(measured));
  }
}

TEST(AY8910Envelope, NoClickBeforeTheFirstStep) {
  // Until the first step (period 1000: about 200 samples at 44100 Hz) an
  // attack stays at position 0 and a decay at 31, also when the shape is
  // written in the middle of a frame.
  struct TCase {
    uint8_t Shape;
    int Position;
    int32_t Tacts;
  };
  for (TCase c : {TCase{13, 0, 0}, TCase{4, 0, 17500}, TCase{0, 31, 0}, TCase{10, 31, 17500}}) {
    TAYMachine m;
    PlayEnvelope(m, 0, 1000);
    m.Write(13, c.Shape, c.Tacts);
    EXPECT_EQ(m.Chip->EnvelopePosition(), c.Position == 0 ? -1 : 32);
    std::vector<int> got = Positions(m, m.RunA(1));
    const size_t first = c.Tacts ? 441 : 0;
    for (size_t i = first; i < first + 190; ++i) ASSERT_EQ(got[i], c.Position) << "shape " << int(c.Shape) << " sample " << i;
    // The first step lands on the position shown; the second moves on.
    EXPECT_NE(got[first + 410], c.Position) << "shape " << int(c.Shape);
  }
}

TEST(AY8910Envelope, AYModeHasSixteenSteps) {
  TAYMachine m(TAYMachine::OnePeriodRate);
  m.Chip->YM2149 = false;
  PlayEnvelope(m, 12, 1);
  std::vector<int32_t> a = m.RunA(1);
  for (size_t i = 0; i < 64; ++i) ASSERT_EQ(a[i], m.Chip->Level(static_cast<int>((i % 32) & 0x1E) + 1)) << i;
  EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()).size(), 16u);
  m.Chip->YM2149 = true;
  a = m.RunA(1);
  EXPECT_EQ(std::set<int32_t>(a.begin(), a.end()).size(), 32u);
}

TEST(AY8910Envelope, EnvelopeAndFixedLevelsPerChannel) {
  // B uses the envelope, A and C fixed amplitudes; the envelope flag is bit 4.
  TAYMachine m(TAYMachine::OnePeriodRate);
  m.Chip->SetVolumeTable(AY8910PresetVolumes(DistinctLevels));
  m.Write(7, 0x3F);
  m.Write(8, 0x07);
  m.Write(9, 0x1F);
  m.Write(10, 0x2C);
  EXPECT_EQ(m.Read(9), 0x1F);
  EXPECT_EQ(m.Read(10), 0x0C);
  m.Write(11, 1);
  m.Write(13, 8);
  auto channels = m.Run(1);
  EXPECT_EQ(channels[0], std::vector<int32_t>(channels[0].size(), m.Chip->Level(15)));
  EXPECT_EQ(channels[2], std::vector<int32_t>(channels[2].size(), m.Chip->Level(25)));
  EXPECT_EQ(Positions(m, channels[1]), Expected("D", -1, channels[1].size()));
}
