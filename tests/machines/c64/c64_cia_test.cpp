// The two interface adapters alone: timers, interrupt flags and mask,
// time-of-day bytes, the keyboard matrix and the video bank lines.
#include <gtest/gtest.h>

#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/c64/cia1.h"
#include "machines/c64/cia2.h"

namespace {

class TCIABench : public TMachine {
 public:
  TCIABench() {
    Cia1 = CreateDevice<TCIA1>("CIA1");
    Cia2 = CreateDevice<TCIA2>("CIA2");
    Reset();
  }
  const char* ClassName() const override { return "TCIABench"; }
  TCIA1* Cia1;
  TCIA2* Cia2;
};

// Timer A with a latch, started continuous (or one-shot).
void StartTimerA(TCIA& cia, uint16_t latch, bool one_shot = false) {
  cia.Write(TCIA::TimerALow, static_cast<uint8_t>(latch));
  cia.Write(TCIA::TimerAHigh, static_cast<uint8_t>(latch >> 8));
  cia.Write(TCIA::ControlA, one_shot ? 0x19 : 0x11);
}

}  // namespace

TEST(C64CIA, TimerUnderflowRequestsWhileEnabledUntilRegister13IsRead) {
  TCIABench bench;
  TCIA& cia = *bench.Cia1;
  cia.Write(TCIA::InterruptControl, 0x81);
  StartTimerA(cia, 100);
  cia.Advance(64);
  EXPECT_EQ(cia.Read(TCIA::TimerALow), 36);
  EXPECT_FALSE(cia.Requesting());
  cia.Advance(64);  // underflow: reloaded from the latch
  EXPECT_EQ(cia.TimerA, 100);
  EXPECT_TRUE(cia.Requesting());
  // The request stays over further slices until it is read.
  cia.Advance(64);
  EXPECT_TRUE(cia.Requesting());
  EXPECT_EQ(cia.Read(TCIA::InterruptControl), 0x81);
  EXPECT_FALSE(cia.Requesting());
  EXPECT_EQ(cia.Read(TCIA::InterruptControl), 0x00);
}

// Enabling a flag that is already set requests at once, and the handler
// still finds which flag it was.
TEST(C64CIA, EnablingASetFlagRequestsAndKeepsTheFlag) {
  TCIABench bench;
  TCIA& cia = *bench.Cia2;
  StartTimerA(cia, 10);
  cia.Advance(64);
  EXPECT_EQ(cia.Registers[TCIA::InterruptControl], 0x01);
  EXPECT_FALSE(cia.Pending);
  cia.Write(TCIA::InterruptControl, 0x81);
  EXPECT_TRUE(cia.Pending);
  EXPECT_EQ(cia.Read(TCIA::InterruptControl), 0x81);
  // Clearing a mask bit writes with bit 7 clear.
  cia.Write(TCIA::InterruptControl, 0x01);
  EXPECT_EQ(cia.Mask, 0x00);
}

TEST(C64CIA, TimerBCountsTheClockOrTimerAUnderflows) {
  TCIABench bench;
  TCIA& cia = *bench.Cia1;
  cia.Write(TCIA::TimerBLow, 2);
  cia.Write(TCIA::TimerBHigh, 0);
  EXPECT_EQ(cia.TimerB, 2) << "a stopped timer loads with its latch's high byte";
  cia.Write(TCIA::ControlB, 0x51);  // count timer A's underflows, load now
  StartTimerA(cia, 10);
  const int expected[] = {1, 0, 2, 1, 0};
  for (int step : expected) {
    cia.Advance(64);  // one underflow of A per slice
    EXPECT_EQ(cia.TimerB, step);
  }
  EXPECT_EQ(cia.Registers[TCIA::InterruptControl] & TCIA::FlagTimerB, TCIA::FlagTimerB);
  // Counting the clock, and the high byte loads no running timer.
  cia.Write(TCIA::ControlB, 0x11);
  EXPECT_TRUE(cia.StartB);
  EXPECT_FALSE(cia.ChainB);
  cia.Write(TCIA::TimerBLow, 0x00);
  cia.Write(TCIA::TimerBHigh, 0x10);
  EXPECT_EQ(cia.TimerB, 2);
  cia.Advance(1);
  EXPECT_EQ(cia.Read(TCIA::TimerBLow), 1);
}

TEST(C64CIA, OneShotTimerStopsAtItsUnderflow) {
  TCIABench bench;
  TCIA& cia = *bench.Cia1;
  StartTimerA(cia, 30, true);
  cia.Advance(64);
  EXPECT_FALSE(cia.StartA);
  EXPECT_EQ(cia.Read(TCIA::ControlA) & 1, 0);
  EXPECT_EQ(cia.Read(TCIA::InterruptControl), 0x01);
  cia.Advance(64);
  EXPECT_EQ(cia.TimerA, 30);
  EXPECT_EQ(cia.Read(TCIA::InterruptControl), 0x00);
}

TEST(C64CIA, TimeOfDayWritesGoToTheClockOrTheAlarm) {
  TCIABench bench;
  TCIA& cia = *bench.Cia1;
  struct TCase {
    uint8_t Reg, Written, Kept;
  };
  const TCase cases[] = {{TCIA::TodTenths, 0x79, 0x09}, {TCIA::TodSeconds, 0x59, 0x59},
                         {TCIA::TodMinutes, 0xD9, 0x59}, {TCIA::TodHours, 0x92, 0x92}};
  for (const TCase& c : cases) {
    cia.Write(c.Reg, c.Written);
    EXPECT_EQ(cia.Read(c.Reg), c.Kept) << "register " << int(c.Reg);
  }
  cia.Write(TCIA::ControlB, 0x80);
  cia.Write(TCIA::TodSeconds, 0x30);
  EXPECT_EQ(cia.Read(TCIA::TodSeconds), 0x59);
  EXPECT_EQ(cia.Registers[TCIA::AlarmOffset + 1], 0x30);
}

TEST(C64CIA, KeyboardMatrixKeepsOneKeyPerRow) {
  TCIABench bench;
  TCIA1& cia = *bench.Cia1;
  cia.Write(TCIA::DirectionA, 0xFF);
  cia.Write(TCIA::DirectionB, 0x00);
  const uint8_t a = TCIA1::MatrixCode(1, 2), w = TCIA1::MatrixCode(1, 1), r = TCIA1::MatrixCode(2, 1);
  cia.PressKey(a);
  cia.PressKey(w);  // same row: only the second stays
  cia.PressKey(r);
  cia.Write(TCIA::PortA, 0xFD);  // row 1
  EXPECT_EQ(cia.Read(TCIA::PortB), 0xFD) << "W alone";
  cia.Write(TCIA::PortA, 0xFB);  // row 2
  EXPECT_EQ(cia.Read(TCIA::PortB), 0xFD) << "R";
  cia.Write(TCIA::PortA, 0xF9);  // rows 1 and 2 together
  EXPECT_EQ(cia.Read(TCIA::PortB), 0xFD);
  cia.Write(TCIA::PortA, 0xFE);  // row 0: nothing
  EXPECT_EQ(cia.Read(TCIA::PortB), 0xFF);
  // The other way round: port B drives, port A reads the rows.
  cia.Write(TCIA::DirectionA, 0x00);
  cia.Write(TCIA::DirectionB, 0xFF);
  cia.Write(TCIA::PortB, 0xFD);  // column 1: W's row 1 and R's row 2 share it; the last one stays
  EXPECT_EQ(cia.Read(TCIA::PortA), 0xFB);
  cia.ReleaseKeys();
  EXPECT_EQ(cia.Read(TCIA::PortA), 0xFF);
}

TEST(C64CIA, SecondAdapterSelectsTheVideoBankInverted) {
  TCIABench bench;
  TCIA2& cia = *bench.Cia2;
  EXPECT_EQ(cia.VideoBank(), 0x0000) << "inputs read high";
  cia.Write(TCIA::DirectionA, 0x03);
  const uint16_t banks[] = {0xC000, 0x8000, 0x4000, 0x0000};
  for (uint8_t lines = 0; lines < 4; ++lines) {
    cia.Write(TCIA::PortA, lines);
    EXPECT_EQ(cia.VideoBank(), banks[lines]);
  }
}

TEST(C64CIA, StateRoundTripAndLoadedValuesInRange) {
  TCIABench bench;
  TCIA& cia = *bench.Cia1;
  cia.Write(TCIA::InterruptControl, 0x83);
  StartTimerA(cia, 1234);
  cia.Write(TCIA::ControlB, 0x41);
  cia.Advance(100);
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    cia.SaveState(writer);
  }
  stream.Seek(0);
  TCIABench fresh;
  {
    TQrGroupTextReader reader(&stream);
    fresh.Cia1->LoadState(reader);
  }
  EXPECT_EQ(fresh.Cia1->Registers, cia.Registers);
  EXPECT_EQ(fresh.Cia1->Mask, 0x03);
  EXPECT_EQ(fresh.Cia1->TimerA, 1134);
  EXPECT_TRUE(fresh.Cia1->StartA);
  EXPECT_TRUE(fresh.Cia1->ChainB);

  TMemoryStream damaged;
  {
    TQrTextWriter writer(&damaged);
    writer.WriteByte("Mask", 0xFF);
    writer.WriteBoolean("ChainB", true);
    writer.WriteBoolean("StartB", true);
  }
  damaged.Seek(0);
  TQrGroupTextReader reader(&damaged);
  fresh.Cia1->LoadState(reader);
  EXPECT_EQ(fresh.Cia1->Mask, 0x1F);
  EXPECT_TRUE(fresh.Cia1->StartB);
  EXPECT_FALSE(fresh.Cia1->ChainB) << "timer B counts one source";
}
