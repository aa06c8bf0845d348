/*
 * Exercises the KR512VI1 clock through its address and data ports: Read and Write select a cell
 * first and then access it. With SystemTime on, the seconds, minutes, hours, weekday, day, month
 * and year cells read the host's local time in binary form, while the alarm cells 1, 3 and 5 keep
 * what the program wrote. Reading cell 10 clears its top bit, the cell number is masked to 64
 * cells, and the state, including the SystemTime flag, survives saving in both formats.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "tests/chips/intel/intel_chips_machine.h"

namespace {

uint8_t Read(TKR512VI1& clock, uint8_t cell) {
  // Data reads and writes go to the cell last selected, so the address must be written first.
  clock.WriteAddress(cell);
  return clock.ReadData();
}

void Write(TKR512VI1& clock, uint8_t cell, uint8_t value) {
  clock.WriteAddress(cell);
  clock.WriteData(value);
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX reentrant form and fills the caller's own struct.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

TEST(KR512VI1, TimeCellsFollowTheHost) {
  TIntelChipsMachine m;
  TKR512VI1& clock = *m.Clock512;
  EXPECT_TRUE(clock.SystemTime);
  // Filling cells 0 to 9 with EEh means that any cell the host time does not replace still shows
  // EEh.
  for (uint8_t cell = 0; cell < 10; ++cell) Write(clock, cell, 0xEE);
  // Read the hour between two looks at the host clock; retry across an hour change.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::tm before = LocalNow();
    const uint8_t hour = Read(clock, 4);
    const std::tm after = LocalNow();
    // If the hour changed between the two looks, the cell could hold either hour, so the attempt
    // is skipped; after three such attempts the date checks are skipped as well.
    if (before.tm_hour != after.tm_hour) continue;
    EXPECT_EQ(hour, before.tm_hour);
    // tm_mon counts from 0 and tm_year from 1900, so the cells hold the month plus one and the
    // year modulo 100.
    EXPECT_EQ(Read(clock, 8), before.tm_mon + 1);
    EXPECT_EQ(Read(clock, 9), before.tm_year % 100);
    EXPECT_EQ(Read(clock, 7), before.tm_mday);
    EXPECT_EQ(Read(clock, 6), before.tm_wday);
    break;
  }
  // The bound is 61 because tm_sec may be 60 during a leap second.
  EXPECT_LT(Read(clock, 0), 61);
  EXPECT_LT(Read(clock, 2), 60);
  for (uint8_t cell : {1, 3, 5}) EXPECT_EQ(Read(clock, cell), 0xEE) << "the alarm cells are the program's";
}

TEST(KR512VI1, UpdateInProgressNeverReads) {
  TIntelChipsMachine m;
  TKR512VI1& clock = *m.Clock512;
  Write(clock, 10, 0xFF);
  // The read returns 7Fh with the top bit cleared, while the stored byte, as Memory() shows, keeps
  // FFh.
  EXPECT_EQ(Read(clock, 10), 0x7F);
  EXPECT_EQ(clock.Memory()[10], 0xFF);
  Write(clock, 11, 0xFF);
  // Cell 11 gets no such masking.
  EXPECT_EQ(Read(clock, 11), 0xFF);
}

TEST(KR512VI1, WithoutSystemTimeTheProgramsValuesStay) {
  TIntelChipsMachine m;
  TKR512VI1& clock = *m.Clock512;
  clock.SystemTime = false;
  // The values 90h to 99h differ from anything the host clock would supply.
  for (uint8_t cell = 0; cell < 10; ++cell) Write(clock, cell, static_cast<uint8_t>(0x90 + cell));
  for (uint8_t cell = 0; cell < 10; ++cell) EXPECT_EQ(Read(clock, cell), 0x90 + cell);
}

TEST(KR512VI1, RegisterSelectsOneOf64Cells) {
  TIntelChipsMachine m;
  TKR512VI1& clock = *m.Clock512;
  clock.SystemTime = false;
  Write(clock, 0x7F, 0x5A);  // 7Fh selects cell 3Fh
  EXPECT_EQ(clock.Register(), 0x3F);
  EXPECT_EQ(Read(clock, 0x3F), 0x5A);
}

TEST(KR512VI1, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TIntelChipsMachine m;
    TKR512VI1& clock = *m.Clock512;
    clock.SystemTime = false;
    // The largest value, 63 * 3 + 1 = 190, still fits in a byte.
    for (uint8_t cell = 0; cell < 64; ++cell) Write(clock, cell, static_cast<uint8_t>(cell * 3 + 1));
    // This selects cell 21, so after the round trip ReadData must return 21 * 3 + 1 = 64.
    clock.WriteAddress(21);
    TIntelChipsMachine fresh;
    LoadDevice(*fresh.Clock512, SaveDevice(clock, binary));
    EXPECT_EQ(fresh.Clock512->Memory(), clock.Memory());
    EXPECT_FALSE(fresh.Clock512->SystemTime);
    EXPECT_EQ(fresh.Clock512->ReadData(), 21 * 3 + 1) << "the selected cell";
  }
  TIntelChipsMachine m;
  // These are the keys of the saved text, in order.
  EXPECT_EQ(SavedKeys(*m.Clock512), (std::vector<std::string>{"Register", "Memory", "SystemTime"}));
  LoadDeviceText(*m.Clock512, "Register = 204\r\nMemory = 0102\r\n");
  // 204 & 3Fh is 12, so the register is masked on load just as it is on an address write.
  EXPECT_EQ(m.Clock512->Register(), 204 & 0x3F);
  m.Clock512->SystemTime = false;
  // The short Memory value 0102 sets only cells 0 and 1, to 01h and 02h; cell 12 keeps its earlier
  // 0.
  EXPECT_EQ(m.Clock512->ReadData(), 0) << "cells a short block lacks keep their values";
  m.Clock512->WriteAddress(1);
  EXPECT_EQ(m.Clock512->ReadData(), 0x02);
}

TEST(KR512VI1, SavedStateHoldsTheHostTime) {
  TIntelChipsMachine m;
  const std::tm now = LocalNow();
  // This saves with SystemTime on; cell 9 of the loaded memory must hold the host year, so the
  // host time is written into the saved cells.
  const std::string saved = SaveDevice(*m.Clock512, true);
  TIntelChipsMachine fresh;
  fresh.Clock512->SystemTime = false;
  LoadDevice(*fresh.Clock512, saved);
  EXPECT_EQ(fresh.Clock512->Memory()[9], now.tm_year % 100);
  // Loading also restores the SystemTime flag that the receiving clock had turned off.
  EXPECT_TRUE(fresh.Clock512->SystemTime);
}
