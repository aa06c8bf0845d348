// The Vector-06C's own rules: memory map, RAM disk, the beam-chasing
// picture, ports and geometry.
#include <gtest/gtest.h>

#include "framework/virtual_keys.h"
#include "tests/machines/vector06c/vector06c_support.h"

namespace {

// DI, then HLT forever: a program that leaves the machine alone.
const std::vector<uint8_t> Idle = {0xF3, 0x76, 0xC3, 0x01, 0x01};

}  // namespace

// While ROMActive, reads of 0000h come from the firmware and writes fall through to the RAM
// beneath, while 8000h already reads RAM. F12 switches the ROM out and restarts at 0000h, where
// the 77h written earlier appears; F11 brings the ROM back.
TEST(Vector06C, RomCoversLowMemoryUntilTheProgramKeyStartsRam) {
  TVectorBench bench;
  TVector06C& m = *bench.Machine;
  ASSERT_TRUE(m.ROMActive);
  EXPECT_EQ(m.ReadByte(0x0000), 0x3E) << "the boot loader's first byte";
  m.WriteByte(0x0000, 0x77);
  EXPECT_EQ(m.Memory()->GetByte(0x0000), 0x77) << "writes reach RAM";
  EXPECT_EQ(m.ReadByte(0x0000), 0x3E) << "reads still come from the ROM";
  EXPECT_EQ(m.ReadByte(0x8000), m.Memory()->GetByte(0x8000));
  uint16_t key = vk::F12;
  m.KeyDown(key, 0);
  EXPECT_FALSE(m.ROMActive);
  EXPECT_EQ(m.ReadByte(0x0000), 0x77);
  EXPECT_EQ(m.Processor()->PC, 0x0000);
  key = vk::F1 + 10;  // F11 restarts into the ROM
  m.KeyDown(key, 0);
  EXPECT_TRUE(m.ROMActive);
  EXPECT_EQ(m.ReadByte(0x0000), 0x3E);
}

TEST(Vector06C, ProcessorResetKeepsTheTactCounters) {
  TBareVector v;
  v.Load(Idle);
  v.Frame();
  v.Run(10000);
  const int64_t before = v.Cpu().TotalTacts();
  // The counter must have grown well past zero, so a reset that cleared it would fail the checks
  // below.
  ASSERT_GT(before, 59904);
  uint16_t key = vk::F12;
  v.Machine->KeyDown(key, 0);
  EXPECT_EQ(v.Cpu().TotalTacts(), before);
  v.Load(Idle);
  EXPECT_EQ(v.Cpu().TotalTacts(), before) << "a program load resets the processor alone";
  EXPECT_EQ(v.Cpu().PC, 0x0100);
}

// Every case sets bit 5 and expects the RAM-as-RAM flag. Example: 61h has 01 in bits 7-6, the
// A000h-FFFFh window, and 01 in bits 1-0, inverted to page 2; E3h gives 8000h-FFFFh and page 0.
TEST(Vector06C, Port10MapsRamDiskPagesIntoItsWindows) {
  // Bits 7-6 pick the window, bits 1-0 (inverted) the page.
  struct TCase {
    uint8_t Value;
    uint16_t First, Last;
    int32_t Page;
  };
  for (const TCase& c : {TCase{0x20, 0xA000, 0xDFFF, 3}, TCase{0x61, 0xA000, 0xFFFF, 2},
                         TCase{0xA2, 0x8000, 0xDFFF, 1}, TCase{0xE3, 0x8000, 0xFFFF, 0}}) {
    SCOPED_TRACE(c.Value);
    TBareVector v;
    TVector06C& m = *v.Machine;
    m.PortOut(0x10, c.Value);
    EXPECT_TRUE(m.RAMDiskAsRAMEnabled);
    EXPECT_EQ(m.RAMDiskBlockAsRAM, c.Page);
    for (uint16_t address : {c.First, c.Last}) {
      const uint8_t ram = m.Memory()->GetByte(address);
      m.WriteByte(address, static_cast<uint8_t>(ram ^ 0x5A));
      // Pages are 64 KB and the processor address is the offset, so page 2 at A000h is RAM disk
      // byte 2A000h.
      EXPECT_EQ(m.RAMDisk()->GetByte(c.Page * 0x10000 + address), ram ^ 0x5A);
      EXPECT_EQ(m.Memory()->GetByte(address), ram) << "RAM stays as it was";
      EXPECT_EQ(m.ReadByte(address), ram ^ 0x5A);
    }
    // Neighbours below 8000h or past FFFFh are skipped.
    for (int32_t outside : {int32_t(c.First) - 1, int32_t(c.Last) + 1}) {
      if (outside >= 0x8000 && outside <= 0xFFFF) {
        EXPECT_EQ(m.ReadByte(static_cast<uint16_t>(outside)), m.Memory()->GetByte(outside));
      }
    }
  }
}

// Port 10h value 10h sends stack accesses to RAM disk page 0: PUSH B at SP C000h stores 34h at
// BFFEh and 12h at BFFFh there, LHLD of the same address still reads the AAh/BBh in RAM, and POP
// brings 1234h back.
TEST(Vector06C, StackGoesToTheRamDiskWhileOrdinaryReadsUseRam) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  m.Memory()->SetByte(0xBFFE, 0xAA);
  m.Memory()->SetByte(0xBFFF, 0xBB);
  // DI; MVI A,10h; OUT 10h; LXI SP,C000h; LXI B,1234h; PUSH B; LHLD BFFEh; POP D; HLT
  v.Load({0xF3, 0x3E, 0x10, 0xD3, 0x10, 0x31, 0x00, 0xC0, 0x01, 0x34, 0x12, 0xC5, 0x2A, 0xFE, 0xBF, 0xD1, 0x76});
  v.Frame();
  EXPECT_TRUE(m.RAMDiskAsStackEnabled);
  EXPECT_EQ(m.RAMDiskBlockAsStack, 0);
  EXPECT_EQ(m.RAMDisk()->GetByte(0xBFFE), 0x34);
  EXPECT_EQ(m.RAMDisk()->GetByte(0xBFFF), 0x12);
  EXPECT_EQ(m.Memory()->GetByte(0xBFFE), 0xAA) << "the push left RAM alone";
  EXPECT_EQ(v.Cpu().GetHL(), 0xBBAA) << "LHLD read RAM";
  EXPECT_EQ(v.Cpu().GetDE(), 0x1234) << "POP read the RAM disk";
}

// OldPosition marks how far the picture is drawn. Adding 4000 tacts puts the processor ahead of it
// so a catch-up would show: rewriting a video byte with its own value leaves the mark, a changed
// one moves it to LocalTacts.
TEST(Vector06C, AnEqualVideoByteDrawsNothing) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  v.Load(Idle);
  v.Frame();
  v.Run(10000);
  const int32_t drawn = m.OldPosition;
  v.Cpu().AddTacts(4000);
  m.WriteByte(0x9000, m.Memory()->GetByte(0x9000));
  EXPECT_EQ(m.OldPosition, drawn);
  m.WriteByte(0x9000, static_cast<uint8_t>(m.Memory()->GetByte(0x9000) ^ 1));
  EXPECT_EQ(m.OldPosition, v.Cpu().LocalTacts) << "a changed byte first completes the picture";
  m.WriteByte(0x1000, static_cast<uint8_t>(m.Memory()->GetByte(0x1000) ^ 1));
  EXPECT_EQ(m.OldPosition, v.Cpu().LocalTacts);
}

TEST(Vector06C, BorderChangedAtTact30000SplitsThePictureAtLine156) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  v.Load({0xF3, 0x3E, 0x88, 0xD3, 0x00, 0x76, 0xC3, 0x05, 0x01});  // PPI1 B as output, then HLT
  v.Frame();
  v.Frame();
  v.Run(30000);
  // The slice ends with the instruction that crosses tact 30000: still on
  // line 156, between the left and the right border.
  ASSERT_GE(v.Cpu().LocalTacts, 30000);
  ASSERT_EQ(v.Cpu().LocalTacts / 192, 156);
  ASSERT_LT(v.Cpu().LocalTacts % 192, 144);
  m.PortOut(0x02, 0x05);  // border colour 5
  v.Frame();
  // Line 156 is surface row 132; tact 30000 is tact 48 of that line.
  EXPECT_EQ(v.Pixel(0, 131), 0);
  EXPECT_EQ(v.Pixel(639, 131), 0);
  EXPECT_EQ(v.Pixel(0, 132), 0) << "the left border was drawn before the change";
  EXPECT_EQ(v.Pixel(639, 132), 5) << "the right border after it";
  EXPECT_EQ(v.Pixel(0, 133), 5);
  EXPECT_EQ(v.Pixel(0, 287), 5);
  v.Frame();
  EXPECT_EQ(v.Pixel(0, 0), 5) << "the whole next frame has the new border";
}

TEST(Vector06C, ScrollWrittenAtTact8000WaitsForTheNextFrame) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  // PPI1 A and B as outputs, scroll FFh, then HLT.
  v.Load({0xF3, 0x3E, 0x88, 0xD3, 0x00, 0x3E, 0xFF, 0xD3, 0x03, 0x76, 0xC3, 0x09, 0x01});
  m.Memory()->SetByte(0xE0FF, 0xFF);  // RAM row FFh of column 0, plane E: colour 1
  v.Frame();
  v.Frame();
  ASSERT_EQ(m.OffsetY, 0xFF);
  v.Run(8000);
  m.PortOut(0x03, 0xF0);
  v.Frame();
  EXPECT_EQ(m.OffsetY, 0xFF);
  EXPECT_EQ(v.Pixel(64, 16), 1) << "row FFh still on the first picture line";
  v.Frame();
  EXPECT_EQ(m.OffsetY, 0xF0);
  EXPECT_EQ(v.Pixel(64, 16), 0);
  EXPECT_EQ(v.Pixel(64, 16 + 0xF1), 1) << "row FFh moved down by F1h lines";
}

// Each palette index i, picked through port 02h, is loaded with 20h+i through port 0Ch, so a
// pixel's value shows its index. With row FFh set in all four planes, 256 mode gives index 15 and
// 512 mode alternates 3 and 12, starting with 3.
TEST(Vector06C, Mode512ShowsThePlanePairsSideBySide) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  v.Load(Idle);
  m.PortOut(0x00, 0x88);
  for (uint8_t i = 0; i < 16; ++i) {
    m.PortOut(0x02, i);
    m.PortOut(0x0C, static_cast<uint8_t>(0x20 + i));
  }
  m.PortOut(0x02, 0x10);  // 512 mode, border 0
  m.PortOut(0x03, 0xFF);
  for (uint16_t plane : {0x8000, 0xA000, 0xC000, 0xE000}) m.Memory()->SetByte(plane + 0xFF, 0xFF);
  v.Frame();
  v.Frame();
  ASSERT_TRUE(m.Mode512);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(v.Pixel(64 + x, 16), x % 2 ? 0x2C : 0x23) << x;
  m.PortOut(0x02, 0x00);  // back to 256 mode: colour 15, each pixel doubled
  v.Frame();
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(v.Pixel(64 + x, 16), 0x2F) << x;
}

// Each accepted size factors as 1024-byte sectors, 5 per track and 2 sides: 839680 = 1024 x 5 x 82
// x 2, 542720 gives 53 tracks, 849920 gives 83. One byte more yields an empty geometry.
TEST(Vector06C, DiskGeometryBySize) {
  TBareVector v;
  EXPECT_EQ(v.Machine->GetDiskGeometry(839680), (TDiskGeometry{1024, 5, 82, 2}));
  EXPECT_EQ(v.Machine->GetDiskGeometry(542720), (TDiskGeometry{1024, 5, 53, 2}));
  EXPECT_EQ(v.Machine->GetDiskGeometry(849920), (TDiskGeometry{1024, 5, 83, 2}));
  EXPECT_EQ(v.Machine->GetDiskGeometry(839681), TDiskGeometry{});
}

// An idle port reads FFh and a pressed control narrows it (Up alone gives 04h); each port follows
// its own joystick, and clearing the enable flag restores FFh with Up still set.
TEST(Vector06C, JoystickPortsMaskWithThePressedControls) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  EXPECT_EQ(m.PortIn(0x0E), 0xFF);
  m.FirstJoystick_P_Up = true;
  EXPECT_EQ(m.PortIn(0x0E), 0x04);
  EXPECT_EQ(m.PortIn(0x0F), 0xFF) << "the second joystick is apart";
  m.SecondJoystick_P_Button2 = true;
  EXPECT_EQ(m.PortIn(0x0F), 0x80);
  m.FirstJoystick_P_Enabled = false;
  EXPECT_EQ(m.PortIn(0x0E), 0xFF);
}

// Keys are active low: the scan line goes out through port 03h with its bit cleared and port 02h
// returns that line's row, FFh for another line. A ControlNotify key is pressed by one
// ScanKeyboard and released by the next.
TEST(Vector06C, KeyboardMatrixAndModifiersThroughPPI1) {
  TBareVector v;
  TVector06C& m = *v.Machine;
  m.PortOut(0x00, 0x8A);  // A output, B input, C upper half input
  m.KeyboardRows[5] = static_cast<uint8_t>(~0x02);  // I
  m.PortOut(0x03, static_cast<uint8_t>(~0x20));     // scan line 5
  EXPECT_EQ(m.PortIn(0x02), static_cast<uint8_t>(~0x02));
  m.PortOut(0x03, static_cast<uint8_t>(~0x01));
  EXPECT_EQ(m.PortIn(0x02), 0xFF);
  m.Key_US_Pressed = true;
  EXPECT_EQ(m.PortIn(0x01) & 0xF0, 0xB0) << "US clears bit 6";
  m.ControlNotify(0, 44);  // the panel's I
  m.ScanKeyboard();
  EXPECT_EQ(m.KeyboardRows[5], static_cast<uint8_t>(~0x02));
  m.ScanKeyboard();
  EXPECT_EQ(m.KeyboardRows[5], 0xFF) << "a panel key is applied once";
}

// The indicator list is shared: SLedEDD stays while any Vector-06C exists, so overlapping machines
// keep it, and goes with the last one, restoring the standard count.
TEST(Vector06C, TheEddIndicatorGoesWithTheLastVector) {
  TLeds& leds = MachineEnvironment().Leds();
  const int standard = leds.Count();
  {
    auto first = std::make_unique<TBareVector>();
    ASSERT_NE(leds.Find("SLedEDD"), nullptr);
    EXPECT_EQ(leds.Count(), standard + 1);
    // A Vector replacing a Vector is built before the old one goes.
    auto second = std::make_unique<TBareVector>();
    first.reset();
    EXPECT_NE(leds.Find("SLedEDD"), nullptr);
  }
  EXPECT_EQ(leds.Find("SLedEDD"), nullptr) << "the machines after it neither show nor save it";
  EXPECT_EQ(leds.Count(), standard);
  leds.Release("SLedFDD");
  EXPECT_NE(leds.Find("SLedFDD"), nullptr) << "standard indicators stay";
}
