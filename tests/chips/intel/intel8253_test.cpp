#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/chips/intel/intel_chips_machine.h"

namespace {

// A timer stepped one input clock at a time (time base = input frequency).
struct TTimer {
  TIntelChipsMachine Machine;
  TIntel8253& Pit = *Machine.Pit;
  int32_t Clock = 0;
  std::vector<std::vector<bool>> Outputs;  // every notification
  TTimer() { Pit.OnOutputs.Bind<&TTimer::Record>(this); }
  void Record(bool a, bool b, bool c) { Outputs.push_back({a, b, c}); }
  void Step(int32_t clocks = 1) {
    Clock += clocks;
    Pit.AdvanceTo(Clock, Pit.InputFrequency);
  }
  // The output of counter 0 after each of n single clocks, as "H" and "L".
  std::string Trace(int32_t n) {
    std::string trace;
    for (int32_t i = 0; i < n; ++i) {
      Step();
      trace += Pit.Channel(0).OutValue ? 'H' : 'L';
    }
    return trace;
  }
  void Load(uint8_t control, std::vector<uint8_t> bytes) {
    Pit.WriteControl(control);
    for (uint8_t b : bytes) Pit.WriteCounter(control >> 6, b);
  }
};

}  // namespace

TEST(Intel8253, ControlWordAndTwoByteCount) {
  TTimer t;
  t.Load(0x36, {0x00, 0x10});
  const TIntel8253::TCounter& c = t.Pit.Channel(0);
  EXPECT_EQ(c.StartCounter, 0x1000);
  EXPECT_TRUE(c.Counting);
  EXPECT_EQ(c.Mode, 3);
  EXPECT_FALSE(c.BCD);
  EXPECT_TRUE(c.OutValue);
  EXPECT_EQ(c.SetMode, 2);
  t.Pit.WriteCounter(0, 0x34);
  EXPECT_EQ(c.StartCounter, 0x1034) << "a third byte is again a low byte";
  EXPECT_EQ(c.SetMode, 3);
  EXPECT_EQ(t.Pit.Read(3), 0) << "the control address reads 0";
}

TEST(Intel8253, ReadAndLoadSequences) {
  struct TCase {
    uint8_t Control;  // counter 1, mode 0: the count is loaded at once
    std::vector<uint8_t> Writes;
    uint16_t Start;
    std::vector<uint8_t> Reads;
  };
  const TCase cases[] = {
      {0x50, {0x34}, 0x0034, {0x34, 0x34, 0x34}},              // low byte only
      {0x60, {0x12}, 0x1200, {0x12, 0x12}},                    // high byte only
      {0x70, {0x34, 0x12}, 0x1234, {0x34, 0x12, 0x34, 0x12}},  // low, then high
      {0x70, {0x34, 0x12, 0x78}, 0x1278, {0x34, 0x12}},        // half a new count: the old one runs on
  };
  for (const TCase& c : cases) {
    TTimer t;
    t.Pit.WriteCounter(1, 0xEE);  // a count before the control word: overwritten
    t.Load(c.Control, c.Writes);
    EXPECT_EQ(t.Pit.Channel(1).StartCounter, c.Start) << "control " << int(c.Control);
    std::vector<uint8_t> reads;
    for (size_t i = 0; i < c.Reads.size(); ++i) reads.push_back(t.Pit.Read(1));
    EXPECT_EQ(reads, c.Reads) << "control " << int(c.Control);
  }
}

TEST(Intel8253, OneShotModeZeroClockByClock) {
  TTimer t;
  t.Load(0x10, {5});  // counter 0, low byte only, mode 0
  EXPECT_FALSE(t.Pit.Channel(0).OutValue);
  EXPECT_EQ(t.Pit.Channel(0).Counter, 5) << "the count is loaded with its last byte";
  EXPECT_EQ(t.Trace(8), "LLLLHHHH") << "low for the length of the count";
  EXPECT_FALSE(t.Pit.Channel(0).Counting);
  t.Pit.WriteCounter(0, 2);  // a new count starts a new one-shot
  EXPECT_FALSE(t.Pit.Channel(0).OutValue);
  EXPECT_EQ(t.Trace(3), "LHH");
}

TEST(Intel8253, PeriodicModesClockByClock) {
  struct TCase {
    uint8_t Control;
    uint8_t Count;
    std::string Trace;
  };
  const TCase cases[] = {
      // Rate generator: the count reloads at 0 with the output low for that clock.
      {0x14, 4, "LHHHLHHHLHHH"},
      {0x1C, 4, "LHHHLHHHLHHH"},  // mode 6 works as mode 2
      // Square wave with start 10: high while the count is 6..10, low at
      // 0..5; the count reloads once it goes below 0.
      {0x16, 10, "HHHHHLLLLLLHHHHHLLLLLLH"},
      {0x1E, 10, "HHHHHLLLLLLHHHHHLLLLLLH"},  // mode 7 works as mode 3
      {0x14, 0, "LLLL"},                      // a start of 0 stays 0
      // Strobe modes: high while counting, low once the count runs out.
      {0x18, 3, "HHLLL"},
  };
  for (const TCase& c : cases) {
    TTimer t;
    t.Load(c.Control, {c.Count});
    EXPECT_EQ(t.Trace(static_cast<int32_t>(c.Trace.size())), c.Trace) << "control " << int(c.Control);
  }
}

TEST(Intel8253, RateGeneratorReloadsWhenAdvancedAtOnce) {
  TTimer t;
  t.Load(0x14, {4});
  t.Step(4);
  EXPECT_EQ(t.Pit.Channel(0).Counter, 4);
  EXPECT_FALSE(t.Pit.Channel(0).OutValue);
  t.Step(3);
  EXPECT_EQ(t.Pit.Channel(0).Counter, 1);
  EXPECT_TRUE(t.Pit.Channel(0).OutValue);
}

TEST(Intel8253, LatchingARunningCounter) {
  TTimer t;
  t.Load(0x34, {100, 0});  // counter 0, mode 2, start 100
  t.Step();                // the first clock loads the start
  t.Step(10);
  t.Pit.WriteControl(0x00);
  t.Step(20);
  t.Pit.WriteControl(0x00);  // a second latch before the reads is ignored
  const TIntel8253::TCounter& c = t.Pit.Channel(0);
  EXPECT_EQ(c.Counter, 70);
  EXPECT_TRUE(c.Counting) << "latching does not stop the counter";
  EXPECT_EQ(c.Mode, 2);
  EXPECT_TRUE(c.OutValue);
  EXPECT_EQ(t.Pit.ReadCounter(0), 90);
  t.Step(5);
  EXPECT_EQ(t.Pit.ReadCounter(0), 0) << "the high byte of the latched count";
  EXPECT_EQ(c.SetMode, 2);
  EXPECT_EQ(c.GetMode, 2);
  EXPECT_EQ(t.Pit.ReadCounter(0), 65) << "afterwards the reads follow the counter, low byte first";
  EXPECT_EQ(t.Pit.ReadCounter(0), 0);
  t.Step(5);
  EXPECT_EQ(c.Counter, 60);

  // A latch between the two bytes of a count leaves the write sequence.
  t.Pit.WriteCounter(0, 0x20);
  t.Pit.WriteControl(0x00);
  t.Pit.WriteCounter(0, 0x01);
  EXPECT_EQ(c.StartCounter, 0x0120);
  EXPECT_EQ(t.Pit.ReadCounter(0), 60);

  // A one-byte format reads one latched byte.
  t.Load(0x50, {7});
  t.Pit.WriteControl(0x40);
  t.Step(2);
  EXPECT_EQ(t.Pit.ReadCounter(1), 7);
  EXPECT_EQ(t.Pit.ReadCounter(1), 5);
}

TEST(Intel8253, BinaryCodedDecimal) {
  TTimer t;
  t.Load(0x35, {0x99, 0x99});  // mode 2, BCD, start 9999
  t.Step();
  EXPECT_EQ(t.Pit.Channel(0).Counter, 0x9999) << "reloads to 9999";
  t.Step(10);
  EXPECT_EQ(t.Pit.Channel(0).Counter, 0x9989);
  t.Load(0x71, {0x10, 0x00});  // counter 1, mode 0, BCD, 10
  t.Step(3);
  EXPECT_EQ(t.Pit.Channel(1).Counter, 0x0007);
  EXPECT_FALSE(t.Pit.Channel(1).OutValue);
  t.Step(7);
  EXPECT_EQ(t.Pit.Channel(1).Counter, 0);
  EXPECT_TRUE(t.Pit.Channel(1).OutValue);
}

TEST(Intel8253, AdvanceToFollowsTheMachineClock) {
  TTimer t;
  t.Pit.InputFrequency = 1500000;
  t.Load(0x90, {0xFF});  // counter 2, mode 0
  t.Outputs.clear();
  t.Pit.AdvanceTo(40, 2000000);  // 30 input clocks
  EXPECT_EQ(t.Pit.Channel(2).Counter, 0xFF - 30);
  EXPECT_EQ(t.Pit.ClockPosition(), 30);
  ASSERT_EQ(t.Outputs.size(), 1u);
  EXPECT_EQ(t.Outputs[0], (std::vector<bool>{false, false, false}));
  t.Pit.AdvanceTo(39, 2000000);  // earlier than the position: nothing
  EXPECT_EQ(t.Outputs.size(), 1u);
  t.Pit.FinishFrame(200, 2000000);
  EXPECT_EQ(t.Pit.Channel(2).Counter, 0xFF - 150);
  EXPECT_EQ(t.Pit.ClockPosition(), 0);
  t.Pit.AdvanceTo(4, 2000000);  // the next frame counts from its start
  EXPECT_EQ(t.Pit.Channel(2).Counter, 0xFF - 153);
  t.Outputs.clear();
  t.Pit.WriteControl(0xC0);  // no counter selected
  EXPECT_EQ(t.Pit.Channel(0).Mode, 0);
  ASSERT_EQ(t.Outputs.size(), 1u) << "every control write notifies the outputs";
}

TEST(Intel8253, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TTimer t;
    t.Load(0x36, {0x00, 0x10});
    t.Load(0x71, {0x50});  // waits for its high byte
    t.Load(0xB5, {0x99, 0x99});
    t.Step(1234);
    t.Pit.WriteControl(0x00);
    TTimer fresh;
    LoadDevice(fresh.Pit, SaveDevice(t.Pit, binary));
    EXPECT_EQ(SaveDevice(fresh.Pit, binary), SaveDevice(t.Pit, binary));
    for (int32_t n = 0; n < 3; ++n) {
      t.Step(777);
      fresh.Step(777);
      EXPECT_EQ(fresh.Pit.ReadCounter(n), t.Pit.ReadCounter(n)) << n;
      EXPECT_EQ(fresh.Pit.Channel(n).OutValue, t.Pit.Channel(n).OutValue) << n;
    }
  }
  TTimer t;
  std::vector<std::string> expected;
  for (int32_t n = 0; n < 3; ++n) {
    expected.push_back("group Counter" + std::to_string(n));
    for (const char* key : {"Counter", "StartCounter", "BufferedCounter", "BCD", "Mode", "SetMode", "GetMode",
                            "OutValue", "Counting"})
      expected.push_back(key);
  }
  EXPECT_EQ(SavedKeys(t.Pit), expected);
}

TEST(Intel8253, DamagedStateIsBroughtIntoRange) {
  TTimer t;
  LoadDeviceText(t.Pit,
                 "group Counter0\r\nMode = 250\r\nSetMode = -7\r\nGetMode = 99\r\nCounting = 1\r\n"
                 "Counter = 65535\r\nStartCounter = 65535\r\nBCD = 1\r\nend\r\n"
                 "group Counter1\r\nGetMode = -3\r\nend\r\n");
  const TIntel8253::TCounter& c = t.Pit.Channel(0);
  EXPECT_EQ(c.Mode, 250 & 7);
  EXPECT_EQ(c.SetMode, -7 & 3);
  EXPECT_EQ(c.GetMode, 5);
  EXPECT_EQ(t.Pit.Channel(1).GetMode, 0);
  EXPECT_EQ(t.Pit.ReadCounter(0), 0) << "the high byte of the (empty) latch";
  t.Step();
  EXPECT_EQ(c.Counter, 0x6664) << "damaged BCD digits count on as decimal digits";
}
