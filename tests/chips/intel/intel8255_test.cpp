#include <gtest/gtest.h>

#include <vector>

#include "tests/chips/intel/intel_chips_machine.h"

namespace {

// Records the hook calls of a PPI; a read hook puts 0xA5 into the port read.
struct THookLog {
  std::vector<int32_t> Reads, Writes;
  void Read(TIntel8255* ppi, int32_t index) {
    Reads.push_back(index);
    (index == 0 ? ppi->A : index == 1 ? ppi->B : ppi->C) = 0xA5;
  }
  void Write(TIntel8255*, int32_t index) { Writes.push_back(index); }
};

struct TPpiFixture {
  TIntelChipsMachine Machine;
  TIntel8255& Ppi = *Machine.Ppi;
  THookLog Log;
  explicit TPpiFixture(bool read_hook = false) {
    if (read_hook) Ppi.OnPortRead.Bind<&THookLog::Read>(&Log);
    Ppi.OnPortWrite.Bind<&THookLog::Write>(&Log);
  }
};

}  // namespace

TEST(Intel8255, ResetMakesEveryPortInput) {
  TPpiFixture f;
  f.Ppi.A = f.Ppi.B = f.Ppi.C = 0x11;
  f.Machine.Reset();
  EXPECT_EQ(f.Ppi.Control, 0x9B);
  EXPECT_EQ(f.Ppi.A | f.Ppi.B | f.Ppi.C, 0);
  f.Ppi.WritePort(0, 0x12);
  f.Ppi.WritePort(1, 0x34);
  f.Ppi.WritePort(2, 0x56);
  EXPECT_EQ(f.Ppi.A | f.Ppi.B | f.Ppi.C, 0) << "input ports keep their latches";
  EXPECT_TRUE(f.Log.Writes.empty()) << "no write hook for an input port";
}

TEST(Intel8255, WritesFollowTheDirections) {
  struct TCase {
    uint8_t Mode;  // mode word written (bit 7 set)
    int32_t Port;
    uint8_t Old, Value, Stored;
    bool Hook;
  };
  const TCase cases[] = {
      {0x82, 1, 0x00, 0x55, 0x00, false},  // A out, B in, C out: B ignores the write
      {0x82, 2, 0x00, 0x0F, 0x0F, true},   // C output takes the value
      {0x82, 0, 0x00, 0x3C, 0x3C, true},
      {0x90, 0, 0x77, 0x3C, 0x77, false},  // A input
      {0x88, 2, 0xA5, 0x3C, 0xAC, true},   // upper C input keeps its nibble
      {0x81, 2, 0xA5, 0x3C, 0x35, true},   // lower C input keeps its nibble
      {0x89, 2, 0xA5, 0x3C, 0xA5, false},  // both halves input: ignored
  };
  for (const TCase& c : cases) {
    TPpiFixture f;
    f.Ppi.WriteControl(c.Mode);
    f.Log.Writes.clear();
    (c.Port == 0 ? f.Ppi.A : c.Port == 1 ? f.Ppi.B : f.Ppi.C) = c.Old;
    f.Ppi.WritePort(c.Port, c.Value);
    const uint8_t stored = c.Port == 0 ? f.Ppi.A : c.Port == 1 ? f.Ppi.B : f.Ppi.C;
    EXPECT_EQ(stored, c.Stored) << "mode " << int(c.Mode) << " port " << c.Port;
    EXPECT_EQ(f.Log.Writes == std::vector<int32_t>{c.Port}, c.Hook) << "mode " << int(c.Mode) << " port " << c.Port;
  }
}

TEST(Intel8255, ModeSetClearsTheOutputLatchesThroughTheHooks) {
  TPpiFixture f;
  f.Ppi.A = 0x11;
  f.Ppi.B = 0x22;
  f.Ppi.C = 0x5A;
  f.Ppi.WriteControl(0x8A);  // A out, B in, C upper in, C lower out
  EXPECT_EQ(f.Ppi.Control, 0x0A) << "the control address reads the mode word without bit 7";
  EXPECT_EQ(f.Ppi.ReadPort(3), 0x0A);
  EXPECT_EQ(f.Ppi.A, 0);
  EXPECT_EQ(f.Ppi.B, 0x22) << "an input port keeps its latch";
  EXPECT_EQ(f.Ppi.C, 0x50) << "the input half keeps its bits";
  EXPECT_EQ(f.Log.Writes, (std::vector<int32_t>{0, 2}));
}

TEST(Intel8255, BitSetResetRespectsTheDirections) {
  struct TCase {
    uint8_t Mode, Old, Command, Result;
  };
  const TCase cases[] = {
      {0x80, 0x00, 0x0F, 0x80},  // set bit 7
      {0x80, 0xFF, 0x0E, 0x7F},  // clear bit 7
      {0x80, 0x00, 0x01, 0x01},  // set bit 0
      {0x80, 0x10, 0x08, 0x00},  // clear bit 4
      {0x88, 0x00, 0x0F, 0x00},  // upper half input: bit 7 cannot be set
      {0x88, 0x00, 0x05, 0x04},  // lower half output still works
      {0x81, 0x01, 0x00, 0x01},  // lower half input: bit 0 stays
  };
  for (const TCase& c : cases) {
    TPpiFixture f;
    f.Ppi.WriteControl(c.Mode);
    f.Ppi.C = c.Old;
    f.Ppi.WriteControl(c.Command);
    EXPECT_EQ(f.Ppi.C, c.Result) << "mode " << int(c.Mode) << " command " << int(c.Command);
    EXPECT_EQ(f.Ppi.Control, c.Mode & 0x7F) << "bit set/reset leaves the mode";
  }
}

TEST(Intel8255, ReadHookSuppliesTheInputBeforeTheRead) {
  TPpiFixture f(true);
  EXPECT_EQ(f.Ppi.ReadPort(1), 0xA5);
  EXPECT_EQ(f.Ppi.ReadPort(2), 0xA5);
  EXPECT_EQ(f.Ppi.ReadPort(3), 0x9B) << "the control address reads the mode word, no hook";
  EXPECT_EQ(f.Log.Reads, (std::vector<int32_t>{1, 2}));
  TIntel8255 plain(&f.Machine, "Plain");
  plain.B = 0x42;
  EXPECT_EQ(plain.ReadPort(1), 0x42) << "without a hook the latch is read";
}

TEST(Intel8255, PortCHalves) {
  TPpiFixture f;
  f.Ppi.C = 0x3C;
  EXPECT_EQ(f.Ppi.PortCLow(), 0x0C);
  EXPECT_EQ(f.Ppi.PortCHigh(), 0x03);
  f.Ppi.SetPortCHigh(0x1A);
  EXPECT_EQ(f.Ppi.C, 0xAC);
  EXPECT_TRUE(f.Log.Writes.empty());
}

TEST(Intel8255, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TPpiFixture f;
    f.Ppi.WriteControl(0x81);
    f.Ppi.A = 0x12;
    f.Ppi.B = 0x34;
    f.Ppi.C = 0x56;
    TIntelChipsMachine fresh;
    LoadDevice(*fresh.Ppi, SaveDevice(f.Ppi, binary));
    EXPECT_EQ(fresh.Ppi->A, 0x12);
    EXPECT_EQ(fresh.Ppi->B, 0x34);
    EXPECT_EQ(fresh.Ppi->C, 0x56);
    EXPECT_EQ(fresh.Ppi->Control, 0x01);
    fresh.Ppi->WritePort(2, 0xFF);
    EXPECT_EQ(fresh.Ppi->C, 0xF6) << "the loaded directions act";
  }
  TPpiFixture f;
  EXPECT_EQ(SavedKeys(f.Ppi), (std::vector<std::string>{"A", "B", "C", "Control"}));
}
