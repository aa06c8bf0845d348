// Address decoding, screen windows, keyboard and indicators of the five
// models, on their real monitors.
#include <gtest/gtest.h>

#include "chips/intel/intel8255.h"
#include "chips/intel/intel8257.h"
#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/virtual_keys.h"
#include "machines/radio86/apogee.h"
#include "machines/radio86/micro80.h"
#include "machines/radio86/microsha.h"
#include "machines/radio86/rk86.h"
#include "output/draw_device.h"
#include "tests/machines/radio86/rk_test_support.h"

namespace {

// Each access goes through the processor's byte handlers, so it meets the machine's address
// decoding the way a program's access would, including ROM write protection and unmapped areas.
uint8_t Read(TComputer& machine, uint16_t address) { return machine.FindDevice<TIntel8080>()->OnReadByte(address); }
void Write(TComputer& machine, uint16_t address, uint8_t value) {
  machine.FindDevice<TIntel8080>()->OnWriteByte(address, value);
}

// Looks the indicator up by name among the environment's indicators and reports whether it is lit.
bool LedLit(const char* name) { return MachineEnvironment().Leds().Find(name)->State(); }

// Parks the processor in a loop of its own at 0100h, so the monitor no
// longer drives the RUS/LAT output.
void Park(TComputer& machine) {
  TIntel8080& cpu = *machine.FindDevice<TIntel8080>();
  // The bytes C3 00 01 are the 8080 instruction JMP 0100h, written through the bus. Pointing PC at
  // them last makes the processor spin on that one instruction.
  for (uint16_t a = 0x100; const uint8_t b : {0xC3, 0x00, 0x01}) Write(machine, a++, b);
  cpu.PC = 0x100;
}

TEST(RK86, SixteenKilobytesHideTheUpperRamAtOnce) {
  TRKBench bench("RK86/RK86.cfg");
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  bench.Run(20);
  Write(rk, 0x4000, 0x5A);
  ASSERT_EQ(Read(rk, 0x4000), 0x5A);
  // Switching to 16 KB hides 4000h at once, with no reset: the byte just written now reads FFh,
  // and the next write there is dropped.
  rk.SetMemorySize32(false);
  EXPECT_EQ(Read(rk, 0x4000), 0xFF);
  Write(rk, 0x4000, 0x33);
  EXPECT_EQ(Read(rk, 0x3FFF), rk.Memory()->GetByte(0x3FFF)) << "the lower 16 KB stay";
  rk.SetMemorySize32(true);
  EXPECT_EQ(Read(rk, 0x4000), 0x5A) << "the write in 16 KB mode changed nothing";
}

TEST(RK86, SixteenKilobyteModeBootsItsOwnMonitorAndComesBackFromAState) {
  TRKBench bench("RK86/RK86.cfg");
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  rk.SetMemorySize32(false);
  rk.Reset();
  ASSERT_TRUE(bench.RunUntil("-->", 200)) << bench.Screen();
  EXPECT_NE(bench.Screen().find("РАДИО-86РК"), std::string::npos);
  EXPECT_EQ(rk.Memory()->GetByte(0xF800 + 0x3D), 0x36) << "the 16 KB monitor keeps its stack at 36CF";
  // A state taken in 16 KB mode comes back in 16 KB mode.
  TMemoryStream stream;
  TQrTextWriter writer(&stream);
  rk.SaveState(writer);
  // The machine is switched to 32 KB before loading, so only the saved state can bring the flag
  // back. Rewinding the stream lets the reader start at the text just written.
  rk.SetMemorySize32(true);
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  rk.LoadState(reader);
  EXPECT_FALSE(rk.MemorySize32());
}

TEST(RK86, DmaChannelTwoPicksTheScreen) {
  TRKBench bench("RK86/RK86.cfg");
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  bench.Run(20);
  // The mode byte 80h leaves every channel-enable bit clear. Channel 2's address and count
  // registers then take their low byte first, so D0h,76h gives 76D0h and 23h,09h gives 0923h =
  // 2339. The window holds one more, 2340. Mode A4h enables channel 2.
  Write(rk, 0xE008, 0x80);
  for (uint8_t value : {0xD0, 0x76}) Write(rk, 0xE004, value);
  for (uint8_t value : {0x23, 0x09}) Write(rk, 0xE005, value);
  Write(rk, 0xE008, 0xA4);
  TRKComputer::TScreenWindow screen = rk.ScreenWindow();
  EXPECT_EQ(screen.Start, 0x76D0);
  EXPECT_EQ(screen.Count, 2340);
  // The mirror at F008 switches the channel off: a blank screen.
  Write(rk, 0xF008, 0x80);
  EXPECT_EQ(rk.ScreenWindow().Count, 0);
  // One frame drawn with the channel off must leave every pixel of the surface at 0.
  bench.Run(1);
  const TEmSurface& surface = *rk.Display()->MainSurface();
  for (int32_t y = 0; y < surface.Height(); ++y)
    for (int32_t x = 0; x < surface.Width(); ++x) ASSERT_EQ(surface.GetPixel(x, y), 0u) << x << "," << y;
  // A screen running past 8000h is cut there.
  Write(rk, 0xE008, 0x80);
  for (uint8_t value : {0x00, 0x7F}) Write(rk, 0xE004, value);
  for (uint8_t value : {0xFF, 0x01}) Write(rk, 0xE005, value);
  Write(rk, 0xE008, 0xA4);
  // Start 7F00h with count 01FFh asks for 200h = 512 bytes. The channel reports all 512, but only
  // 8000h − 7F00h = 256 of them reach the screen window.
  EXPECT_EQ(rk.DMAController()->Count2(), 0x200);
  EXPECT_EQ(rk.ScreenWindow().Count, 256);
}

TEST(RK86, DecodingIsExact) {
  TRKBench bench("RK86/RK86.cfg");
  TComputer& rk = *bench.Machine;
  bench.Run(20);
  EXPECT_EQ(Read(rk, 0x8004), 0xFF) << "no mirror of the 8255";
  // 8003h reads back the control byte held by the machine's 8255.
  EXPECT_EQ(Read(rk, 0x8003), rk.FindDevice<TIntel8255>()->Control);
  EXPECT_EQ(Read(rk, 0xC000), 0xFF) << "the CRT cannot be read";
  EXPECT_EQ(Read(rk, 0xE004), 0xFF) << "the DMA cannot be read";
  EXPECT_EQ(Read(rk, 0xF800), 0xC3);
  Write(rk, 0xF800, 0x00);
  EXPECT_EQ(Read(rk, 0xF800), 0xC3) << "the ROM ignores writes";
  auto& ppi2 = *dynamic_cast<TRK86&>(rk).SecondPPI();
  // Control byte 80h is the 8255 mode set with every port in output mode 0, so a write to A000h
  // must land in port A's latch.
  Write(rk, 0xA003, 0x80);
  Write(rk, 0xA000, 0x12);
  EXPECT_EQ(ppi2.A, 0x12) << "the second 8255 is a plain latch device";
}

// Where each model reads Shift: the address of its keyboard 8255's port C, and the bit that Shift
// pulls low.
struct TShiftCase {
  const char* Description;
  uint16_t PortC;
  uint8_t ShiftBit;
};

TEST(RKKeyboard, ShiftShowsOnPortC) {
  for (const TShiftCase& c : {TShiftCase{"RK86/RK86.cfg", 0x8002, 0x20}, TShiftCase{"RK86/Microsha.cfg", 0xC002, 0x80},
                              TShiftCase{"RK86/Partner.cfg", 0xD902, 0x20}, TShiftCase{"RK86/Apogee.cfg", 0xED02, 0x20}}) {
    TRKBench bench(c.Description);
    bench.Run(20);
    EXPECT_EQ(Read(*bench.Machine, c.PortC) & c.ShiftBit, c.ShiftBit) << c.Description;
    bench.Press(vk::LShift, true);
    EXPECT_EQ(Read(*bench.Machine, c.PortC) & c.ShiftBit, 0) << c.Description;
    bench.Press(vk::LShift, false);
    EXPECT_EQ(Read(*bench.Machine, c.PortC) & c.ShiftBit, c.ShiftBit) << c.Description;
  }
}

TEST(RKKeyboard, RussianModeMovesLetters) {
  TRKBench bench("RK86/RK86.cfg");
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  bench.Run(20);
  // The monitor switches to Russian with the RUS/LAT key (Alt).
  bench.Press(vk::Menu, true);
  bench.Run(5);
  bench.Press(vk::Menu, false);
  ASSERT_TRUE(bench.RunUntil("-->", 5));
  bench.Run(5);
  ASSERT_TRUE(rk.RussianMode());
  EXPECT_TRUE(LedLit("SLedRUS"));
  EXPECT_FALSE(LedLit("SLedLAT"));
  bench.Press('A', true);
  EXPECT_EQ(rk.KeyRows[4], 0xFF & ~(1 << 6)) << "A presses the F cell";
  bench.Press('A', false);
  EXPECT_EQ(rk.KeyRows[4], 0xFF);
  // A key released after the mode changed frees the cell it pressed.
  bench.Press('B', true);
  EXPECT_EQ(rk.KeyRows[5], 0xFF & ~(1 << 1)) << "B presses the I cell";
  // The monitor is parked first so it cannot rewrite port C. The 8255 bit-set/reset byte 06h then
  // clears bit 3, and three frames let the machine leave Russian mode.
  Park(rk);
  Write(rk, 0x8003, 0x06);  // RUS/LAT output low: Latin
  bench.Run(3);
  ASSERT_FALSE(rk.RussianMode());
  // B is released in Latin mode, yet row 5 is freed and row 4 stays untouched. The release follows
  // the cell that was pressed, not the current letter mapping.
  bench.Press('B', false);
  EXPECT_EQ(rk.KeyRows[5], 0xFF);
  EXPECT_EQ(rk.KeyRows[4], 0xFF);
}

TEST(RKKeyboard, IndicatorFollowsAfterThreeFrames) {
  TRKBench bench("RK86/RK86.cfg");
  auto& rk = dynamic_cast<TRK86&>(*bench.Machine);
  ASSERT_TRUE(bench.RunUntil("-->", 200));
  ASSERT_FALSE(rk.RussianMode());
  // With the monitor parked, the port C bit set next is the only thing that drives the indicator.
  Park(rk);
  Write(rk, 0x8003, 0x07);  // bit 3 of port C set
  bench.Run(1);
  EXPECT_FALSE(LedLit("SLedRUS"));
  bench.Run(1);
  EXPECT_FALSE(LedLit("SLedRUS"));
  bench.Run(1);
  EXPECT_TRUE(LedLit("SLedRUS")) << "lit once the bit held for three frames";
  EXPECT_TRUE(rk.RussianMode());
  // Shift and Ctrl light their indicators at the next frame.
  bench.Press(vk::Shift, true);
  bench.Press(vk::Control, true);
  bench.Run(1);
  EXPECT_TRUE(LedLit("SLedSS"));
  EXPECT_TRUE(LedLit("SLedUS"));
  bench.Press(vk::Shift, false);
  bench.Press(vk::Control, false);
}

TEST(Apogee, InterruptFlagPicksTheScreen) {
  TRKBench bench("RK86/Apogee.cfg");
  auto& apogee = dynamic_cast<TApogee&>(*bench.Machine);
  bench.Run(20);
  TIntel8080& cpu = *apogee.Processor();
  // Setting the flag directly changes the window at once, with no frame run: with interrupts
  // enabled the screen is 4992 codes from CD6Ch.
  cpu.InterruptFlag = true;
  EXPECT_EQ(apogee.ScreenWindow().Start, 0xCD6C);
  EXPECT_EQ(apogee.ScreenWindow().Count, 4992);
  // DI executed by the processor: the next frame shows 2340 codes from E1D0.
  const uint16_t pc = cpu.PC;
  // DI followed by HLT at 0100h leaves the processor halted with interrupts off for the whole
  // frame. The old PC is put back at the end.
  apogee.Memory()->SetByte(0x0100, 0xF3);  // DI
  apogee.Memory()->SetByte(0x0101, 0x76);  // HLT
  cpu.PC = 0x0100;
  bench.Run(1);
  EXPECT_FALSE(cpu.InterruptFlag);
  EXPECT_EQ(apogee.ScreenWindow().Start, 0xE1D0);
  EXPECT_EQ(apogee.ScreenWindow().Count, 2340);
  cpu.PC = pc;
}

TEST(Micro80, ScreenMemoryIsWriteOnlyAndMasked) {
  TRKBench bench("RK86/Micro80.cfg");
  auto& micro = dynamic_cast<TMicro80&>(*bench.Machine);
  ASSERT_TRUE(bench.RunUntil(">", 200));
  // Row 10, column 20 of a 64-column screen at E800h: E800h + 640 + 20 = EA94h.
  const uint16_t cell = 0xE800 + 10 * 64 + 20;
  // Screen memory keeps seven bits: C1h & 7Fh = 41h, the code shown as A. The processor itself
  // reads FFh at the cell.
  Write(micro, cell, 0xC1);
  EXPECT_EQ(micro.Memory()->GetByte(cell), 0x41);
  EXPECT_EQ(Read(micro, cell), 0xFF);
  // The byte 800h below the cell keeps only bit 7, so FFh is stored as 80h. With that bit set, the
  // cell is drawn inverted.
  Write(micro, cell - 0x800, 0xFF);
  EXPECT_EQ(micro.Memory()->GetByte(cell - 0x800), 0x80);
  bench.Run(1);
  EXPECT_EQ(bench.Machine->ScreenText()[10].substr(20, 1), "A");
  // The cell shows the glyph of A inverted.
  const TEmSurface& surface = *micro.Display()->MainSurface();
  int lit = 0;
  // The cell's 8×8 pixels start at x = 20·8 = 160, y = 10·8 = 80. More than 40 of the 64 lit means
  // a light background.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) lit += surface.GetPixel(20 * 8 + x, 10 * 8 + y) != 0;
  EXPECT_GT(lit, 40) << "mostly lit: the letter is dark on light";
}

TEST(Micro80, AltTogglesTheAlphabetOnRelease) {
  TRKBench bench("RK86/Micro80.cfg");
  auto& micro = dynamic_cast<TMicro80&>(*bench.Machine);
  bench.Run(5);
  EXPECT_FALSE(micro.Keyboard().RussianMode());
  // The mode changes on the key event itself, and only on release. The indicator catches up at the
  // next frame.
  bench.Press(vk::Menu, true);
  EXPECT_FALSE(micro.Keyboard().RussianMode());
  bench.Press(vk::Menu, false);
  EXPECT_TRUE(micro.Keyboard().RussianMode());
  bench.Run(1);
  EXPECT_TRUE(LedLit("SLedRUS"));
  bench.Press(vk::Menu, true);
  bench.Press(vk::Menu, false);
  EXPECT_FALSE(micro.Keyboard().RussianMode());
  // Port C answers the modifier byte, port B the keys of the scanned lines (bit 7 is 0).
  TIntel8080& cpu = *micro.Processor();
  bench.Press('A', true);
  cpu.OnPortOut(7, 0xFB);  // line 2
  EXPECT_EQ(cpu.OnPortIn(6), 0x7F & ~(1 << 3));
  cpu.OnPortOut(7, 0xFE);  // line 0
  EXPECT_EQ(cpu.OnPortIn(6), 0x7F);
  bench.Press('A', false);
  bench.Press(vk::Shift, true);
  EXPECT_EQ(cpu.OnPortIn(5) & 0x07, 0x03);
  bench.Press(vk::Shift, false);
}

// A description whose firmware cannot be read: the machine says so once per
// image, and the ROM area reads FFh.
class TUnreadableFirmware : public TMachineEnvironment {
 public:
  // Every firmware image fails to read, whatever its name, and each problem text is kept in the
  // order it was reported.
  TRomStatus ReadRom(const std::string&, void*, size_t) override { return TRomStatus::Unreadable; }
  void ReportProblem(const std::string& text) override { Problems.push_back(text); }
  std::vector<std::string> Problems;
};

TEST(RKFirmware, UnreadableImagesAreReportedAndReadFF) {
  TUnreadableFirmware environment;
  // The stub is installed before the machine is created and reset, and removed before any
  // assertion can end the test early.
  SetMachineEnvironment(&environment);
  std::unique_ptr<TMachine> built = CreateMachine(*FindMachineClass("TRK86"));
  auto& rk = dynamic_cast<TRK86&>(*built);
  rk.Reset();
  SetMachineEnvironment(nullptr);
  for (uint16_t a : {0xF800, 0xF836, 0xFFFF}) EXPECT_EQ(Read(rk, a), 0xFF) << a;
  // Two messages come in, font first and monitor second, even though the machine was both created
  // and reset.
  ASSERT_EQ(environment.Problems.size(), 2u) << "the font and the monitor, each once";
  EXPECT_NE(environment.Problems[0].find("FONT"), std::string::npos) << environment.Problems[0];
  EXPECT_NE(environment.Problems[1].find("ROM32"), std::string::npos) << environment.Problems[1];
}

}  // namespace
