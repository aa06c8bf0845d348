// The machine without firmware: the memory map by the processor port, the
// interrupt lines, host keys on the matrix and the screen as text.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6510.h"
#include "framework/machine_registry.h"
#include "framework/virtual_keys.h"
#include "machines/c64/cia1.h"
#include "machines/c64/commodore64.h"
#include "machines/c64/vic.h"

namespace {

std::unique_ptr<TCommodore64> BuildBare() {
  const TMachineClass* machine_class = FindMachineClass("TCommodore64");
  EXPECT_NE(machine_class, nullptr);
  std::unique_ptr<TMachine> built = CreateMachine(*machine_class);
  return std::unique_ptr<TCommodore64>(static_cast<TCommodore64*>(built.release()));
}

void Poke(TCommodore64& m, uint16_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) m.Memory()->SetByte(address + static_cast<int32_t>(i), bytes[i]);
}

}  // namespace

TEST(C64Machine, ProcessorPortBanksTheRomsAndIO) {
  auto m = BuildBare();
  m->BasicRom.fill(0xBA);
  m->CharRom.fill(0xC4);
  m->KernalRom.fill(0xCE);
  for (uint16_t address : {0xA000, 0xD020, 0xE000}) m->Memory()->SetByte(address, 0x11);
  struct TCase {
    uint8_t Port;
    uint8_t Basic, Io, Kernal;  // what A000h, D020h and E000h read
  };
  const TCase cases[] = {
      {0, 0x11, 0x11, 0x11}, {1, 0x11, 0xC4, 0x11}, {2, 0x11, 0xC4, 0xCE}, {3, 0xBA, 0xC4, 0xCE},
      {4, 0x11, 0x11, 0x11}, {5, 0x11, 0xF0, 0x11}, {6, 0x11, 0xF0, 0xCE}, {7, 0xBA, 0xF0, 0xCE},
  };
  m->WriteMemory(0, 0x2F);
  for (const TCase& c : cases) {
    m->WriteMemory(1, c.Port);
    EXPECT_EQ(m->ReadMemory(0xA000), c.Basic) << "port " << int(c.Port);
    EXPECT_EQ(m->ReadMemory(0xD020), c.Io) << "port " << int(c.Port);
    EXPECT_EQ(m->ReadMemory(0xE000), c.Kernal) << "port " << int(c.Port);
  }
  // Writes go to the RAM under the ROMs, to the chips while I/O shows.
  m->WriteMemory(0xE000, 0x22);
  m->WriteMemory(0xD020, 0x05);
  EXPECT_EQ(m->Memory()->GetByte(0xE000), 0x22);
  EXPECT_EQ(m->Memory()->GetByte(0xD020), 0x11);
  EXPECT_EQ(m->ReadMemory(0xD020), 0xF5);
  m->WriteMemory(1, 0);
  EXPECT_EQ(m->ReadMemory(0xD020), 0x11) << "RAM everywhere after writing 0 to address 1";
  EXPECT_EQ(m->ReadMemory(0xE000), 0x22);
  // The cassette sense input reads 1: no button pressed.
  EXPECT_EQ(m->ReadMemory(1) & 0x10, 0x10);
  // The sound chip and the expansion area read 0 and ignore writes.
  m->WriteMemory(1, 7);
  m->WriteMemory(0xD418, 0x0F);
  EXPECT_EQ(m->ReadMemory(0xD418), 0);
  EXPECT_EQ(m->ReadMemory(0xDE00), 0);
}

// A timer underflow while I is set is served once CLI runs: the adapter
// holds its request until the handler reads register 13.
TEST(C64Machine, TimerInterruptWhileMaskedIsServedAfterCli) {
  auto m = BuildBare();
  // I/O visible, both ROMs out: the IRQ vector at FFFEh is RAM.
  m->WriteMemory(0, 0x2F);
  m->WriteMemory(1, 0x35);
  Poke(*m, 0x1000,
       {
           0x78,              // SEI
           0xA9, 0x7F,        // LDA #$7F
           0x8D, 0x0D, 0xDC,  // STA $DC0D     all interrupts off
           0xA9, 0x81,        // LDA #$81
           0x8D, 0x0D, 0xDC,  // STA $DC0D     timer A on
           0xA9, 0x40,        // LDA #$40
           0x8D, 0x04, 0xDC,  // STA $DC04
           0xA9, 0x00,        // LDA #$00
           0x8D, 0x05, 0xDC,  // STA $DC05     latch 64
           0xA9, 0x19,        // LDA #$19
           0x8D, 0x0E, 0xDC,  // STA $DC0E     one shot, load, start
           0xA2, 0x00,        // LDX #0
           0xCA,              // DEX
           0xD0, 0xFD,        // BNE DEX       about 1300 tacts with I set
           0xA5, 0x02,        // LDA $02
           0x85, 0x03,        // STA $03       handler runs before CLI?
           0x58,              // CLI
           0xEA,              // NOP
           0x4C, 0x25, 0x10,  // JMP $1025
       });
  Poke(*m, 0x1100,
       {
           0xE6, 0x02,        // INC $02
           0xAD, 0x0D, 0xDC,  // LDA $DC0D     acknowledge
           0x40,              // RTI
       });
  Poke(*m, 0xFFFE, {0x00, 0x11});
  m->Processor()->PC = 0x1000;
  for (int frame = 0; frame < 3; ++frame) m->RunFrame(m->FrameTacts());
  EXPECT_EQ(m->Memory()->GetByte(0x03), 0) << "served with I set";
  EXPECT_EQ(m->Memory()->GetByte(0x02), 1) << "served once after CLI";
}

// The raster interrupt reaches the processor and stays until acknowledged.
TEST(C64Machine, RasterInterruptReachesTheProcessor) {
  auto m = BuildBare();
  m->WriteMemory(0, 0x2F);
  m->WriteMemory(1, 0x35);
  Poke(*m, 0x1000,
       {
           0xA9, 0x80,        // LDA #$80
           0x8D, 0x12, 0xD0,  // STA $D012     line 128
           0xA9, 0x01,        // LDA #$01
           0x8D, 0x1A, 0xD0,  // STA $D01A     raster interrupt on
           0x58,              // CLI
           0x4C, 0x0B, 0x10,  // JMP $100B
       });
  Poke(*m, 0x1100,
       {
           0xE6, 0x02,        // INC $02
           0xAD, 0x12, 0xD0,  // LDA $D012
           0x85, 0x03,        // STA $03       the line it is served on
           0xA9, 0x01,        // LDA #$01
           0x8D, 0x19, 0xD0,  // STA $D019     acknowledge
           0x40,              // RTI
       });
  Poke(*m, 0xFFFE, {0x00, 0x11});
  m->Processor()->PC = 0x1000;
  // Three video frames: three interrupts, each on the compare line.
  while (m->VIC()->Raster != 0 || m->Processor()->TotalTacts() < 3 * 312 * 64) m->RunFrame(64);
  EXPECT_EQ(m->Memory()->GetByte(0x02), 3);
  EXPECT_EQ(m->Memory()->GetByte(0x03), 0x80);
}

TEST(C64Machine, HostKeysPressTheMatrix) {
  auto m = BuildBare();
  const TCIA1& cia = *m->CIA1();
  auto key = [](int row, int column) { return TCIA1::MatrixCode(row, column); };
  struct TCase {
    uint16_t Host;
    TShiftState Shift;
    std::set<uint8_t> Pressed;
  };
  const TCase cases[] = {
      {'A', 0, {key(1, 2)}},
      {vk::Return, 0, {key(0, 1)}},
      {'P', ShiftKey, {key(1, 7), key(5, 1)}},
      {'3', ShiftKey, {key(6, 4), key(1, 0)}},  // '#': the right Shift, off the 3's row
      {'5', CtrlKey, {key(7, 2), key(2, 0)}},
      {vk::Left, 0, {key(1, 7), key(0, 2)}},
      {vk::Oem1, ShiftKey, {key(5, 5)}},         // ':' is a key of its own
      {vk::Oem7, ShiftKey, {key(7, 3), key(1, 7)}},  // '"' is Shift and 2
      {vk::Divide, 0, {key(6, 7)}},
      {vk::F1 + 1, 0, {key(1, 7), key(0, 4)}},  // F2 is Shift and F1
  };
  for (const TCase& c : cases) {
    uint16_t k = c.Host;
    m->KeyDown(k, c.Shift);
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        const uint8_t code = key(row, column);
        EXPECT_EQ(cia.IsKeyDown(code), c.Pressed.count(code) == 1)
            << "host key " << c.Host << " row " << row << " column " << column;
      }
    m->KeyUp(k, 0);
  }
  // Two keys of one row: only the second stays.
  uint16_t a = 'A', w = 'W';
  m->KeyDown(a, 0);
  m->KeyDown(w, 0);
  EXPECT_FALSE(cia.IsKeyDown(key(1, 2)));
  EXPECT_TRUE(cia.IsKeyDown(key(1, 1)));
  m->KeyUp(a, 0);
  EXPECT_FALSE(cia.IsKeyDown(key(1, 1))) << "any release lets go of every key";
}

TEST(C64Machine, ScreenTextDecodesScreenCodesInTheSelectedSet) {
  auto m = BuildBare();
  m->WriteMemory(0xD011, 0x1B);
  m->WriteMemory(0xD018, 0x14);
  for (uint16_t cell = 0; cell < 1000; ++cell) m->WriteMemory(0x0400 + cell, 0x20);
  // "HELLO", a reversed "!", a blank, the pound sign, a line and a heart.
  Poke(*m, 0x0400, {0x08, 0x05, 0x0C, 0x0C, 0x0F, 0xA1, 0x20, 0x1C, 0x40, 0x53});
  Poke(*m, 0x0400 + 40, {0x01, 0x41, 0x20, 0x20});
  Poke(*m, 0x0400 + 80, {0x00});
  std::vector<std::string> lines = m->ScreenText();
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "HELLO! £─♥");
  EXPECT_EQ(lines[1], "A♠");
  EXPECT_EQ(lines[2], "@");
  EXPECT_EQ(lines[3], "");
  m->WriteMemory(0xD018, 0x16);  // the lower-case half
  lines = m->ScreenText();
  EXPECT_EQ(lines[0], "hello! £─S");
  EXPECT_EQ(lines[1], "aA");
  m->WriteMemory(0xD011, 0x0B);  // blanked: nothing shows
  EXPECT_EQ(m->ScreenText(), std::vector<std::string>(25));
  m->WriteMemory(0xD011, 0x3B);  // a bitmap mode: no text to tell
  EXPECT_TRUE(m->ScreenText().empty());
}
