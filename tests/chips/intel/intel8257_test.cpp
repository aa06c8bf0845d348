#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/chips/intel/intel_chips_machine.h"

TEST(Intel8257, ChannelTwoAsTheMonitorProgramsIt) {
  TIntelChipsMachine m;
  TIntel8257& dma = *m.Dma;
  dma.WriteRegister(8, 0x80);
  dma.WriteRegister(4, 0xD0);
  dma.WriteRegister(4, 0x76);
  dma.WriteRegister(5, 0x23);
  dma.WriteRegister(5, 0x49);  // mode bits 01 (read) dropped, terminal count 0923h
  EXPECT_EQ(dma.Start2(), 0x76D0);
  EXPECT_EQ(dma.Count2(), 0x0924);
  EXPECT_FALSE(dma.ChannelEnabled(2));
  dma.WriteRegister(0x18, 0xA4);  // only the low four address bits count
  EXPECT_EQ(dma.Mode, 0xA4);
  EXPECT_TRUE(dma.ChannelEnabled(2));
}

// One flip-flop serves every address and count register; only the mode
// word 80h sets it back to the low byte.
TEST(Intel8257, ByteFlipFlopAcrossRegisters) {
  struct TCase {
    std::vector<std::pair<int32_t, uint8_t>> Writes;
    uint16_t Start2, Count2;
    bool LoadLow;
  };
  const TCase cases[] = {
      {{{4, 0x11}, {5, 0x22}}, 0x0011, 0x2201, true},              // low byte of the start, high byte of the count
      {{{4, 0x11}, {8, 0x80}, {4, 0x33}}, 0x0033, 0x0000, false},  // 80h restarts at the low byte
      {{{4, 0x11}, {8, 0xA4}, {4, 0x33}}, 0x3311, 0x0000, true},   // other mode words leave the flip-flop
      {{{5, 0xFF}, {5, 0xFF}}, 0x0000, 0x4000, true},              // count 3FFFh + 1
      {{{5, 0x00}, {5, 0x00}}, 0x0000, 0x0001, true},
      {{{4, 0x11}, {9, 0x55}, {4, 0x33}}, 0x3311, 0x0000, true},   // register 9 is not a register
      {{{4, 0xAA}, {4, 0xBB}, {4, 0xCC}}, 0xBBCC, 0x0000, false},  // a third byte is a low byte again
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TIntelChipsMachine m;
    for (auto [reg, value] : cases[i].Writes) m.Dma->WriteRegister(reg, value);
    EXPECT_EQ(m.Dma->Start2(), cases[i].Start2) << "case " << i;
    EXPECT_EQ(m.Dma->Count2(), cases[i].Count2) << "case " << i;
    EXPECT_EQ(m.Dma->LoadLow, cases[i].LoadLow) << "case " << i;
  }
}

TEST(Intel8257, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TIntelChipsMachine m;
    for (int32_t reg = 0; reg < 8; ++reg) m.Dma->WriteRegister(reg, static_cast<uint8_t>(0x10 + reg));
    m.Dma->WriteRegister(8, 0xA4);
    m.Dma->WriteRegister(4, 0x99);
    m.Dma->Status = 0x0F;
    TIntelChipsMachine fresh;
    LoadDevice(*fresh.Dma, SaveDevice(*m.Dma, binary));
    EXPECT_EQ(fresh.Dma->Start, m.Dma->Start);
    EXPECT_EQ(fresh.Dma->Count, m.Dma->Count);
    EXPECT_EQ(fresh.Dma->Mode, 0xA4);
    EXPECT_EQ(fresh.Dma->Status, 0x0F);
    EXPECT_FALSE(fresh.Dma->LoadLow);
    fresh.Dma->WriteRegister(4, 0x77);
    EXPECT_EQ(fresh.Dma->Start2(), 0x7799) << "the loaded flip-flop expects the high byte";
  }
  TIntelChipsMachine m;
  EXPECT_EQ(SavedKeys(*m.Dma), (std::vector<std::string>{"Start0", "Count0", "Start1", "Count1", "Start2", "Count2",
                                                          "Start3", "Count3", "Mode", "Status", "LoadLow"}));
}
