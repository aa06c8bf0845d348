#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/spectrum/zx_atm.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/machines/spectrum/zx_test_support.h"

namespace {

// A Turbo 2 model without firmware: the ROM area stays empty unless a test fills it.
std::unique_ptr<TZXATM> BuildATM(const char* class_name) {
  const TMachineClass* machine_class = FindMachineClass(class_name);
  EXPECT_NE(machine_class, nullptr) << class_name;
  std::unique_ptr<TMachine> machine = CreateMachine(*machine_class);
  auto* typed = dynamic_cast<TZXATM*>(machine.get());
  EXPECT_NE(typed, nullptr) << class_name;
  machine.release();
  return std::unique_ptr<TZXATM>(typed);
}

constexpr int32_t RomStart = 0x80000;  // 48 BASIC, TR-DOS, 128 editor, system
constexpr int32_t SystemRom = RomStart + 3 * 0x4000;

// The manager's register byte for a window: page number inverted, bit 6 for
// RAM, bit 7 for page bits taken from 7FFDh or the TR-DOS state.
uint8_t RamPage(int page) { return static_cast<uint8_t>(0x40 | (~page & 0x3F)); }
uint8_t RomPage(int page) { return static_cast<uint8_t>(~page & 0x3F); }
uint8_t Marked(uint8_t reg) { return static_cast<uint8_t>(reg | 0x80); }

// Loads the four window registers of the set 7FFDh bit 4 selects, the way the
// firmware does it: manager off, one xxF7h write per window, manager on.
void Program(TZXATM& m, uint8_t port7ffd, const uint8_t (&pages)[4]) {
  m.WritePort(0x7FFD, port7ffd);
  m.WritePort(0x0077, 0x03);
  for (int window = 0; window < 4; ++window) m.WritePort(static_cast<uint16_t>(window << 14 | 0x0FF7), pages[window]);
  m.WritePort(0x0177, 0x03);
}

// A screen line without the blanks around it.
std::string Centred(const std::vector<std::string>& lines, size_t row) {
  if (row >= lines.size()) return "<no line " + std::to_string(row) + ">";
  const std::string& line = lines[row];
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

class ZXATMFirmware : public testing::TestWithParam<const char*> {};

}  // namespace

TEST(ZXATMManager, StartsWithTheSystemPageEverywhere) {
  auto m = BuildATM("TZXATMTurbo2");
  for (int32_t bank : m->Banks) EXPECT_EQ(bank, SystemRom);
  m->WriteMemory(0x8000, 0x55);
  EXPECT_EQ(m->Memory()->GetByte(SystemRom), 0) << "ROM ignores writes";
  EXPECT_EQ(m->Memory()->Size(), 0x90000) << "32 RAM pages and the 64 KB image";
}

TEST(ZXATMManager, WindowsFollowTheRegisterSetOf7FFDBit4) {
  auto m = BuildATM("TZXATMTurbo2");
  Program(*m, 0x00, {RamPage(0), RamPage(4), RamPage(2), RamPage(3)});
  Program(*m, 0x10, {RomPage(3), RamPage(5), RamPage(2), RamPage(31)});
  EXPECT_EQ(m->Banks, (std::array<int32_t, 4>{SystemRom, 0x14000, 0x8000, 31 * 0x4000}));
  m->WritePort(0x7FFD, 0x00);
  EXPECT_EQ(m->Banks, (std::array<int32_t, 4>{0, 4 * 0x4000, 0x8000, 3 * 0x4000}));
  m->WriteMemory(0x0010, 0x42);
  EXPECT_EQ(m->Memory()->GetByte(0x10), 0x42) << "RAM at 0000h takes writes";
  m->WritePort(0xFC77, 0x03);  // manager off: the system page everywhere again
  for (int32_t bank : m->Banks) EXPECT_EQ(bank, SystemRom);
  m->WritePort(0xFD77, 0x03);
  EXPECT_EQ(m->Banks[1], 4 * 0x4000);
}

TEST(ZXATMManager, MarkedWindowsTakePageBitsFrom7FFDAndTrDos) {
  auto m = BuildATM("TZXATMTurbo2");
  m->Memory()->SetByte(RomStart + 0x4000 + 0x2F00, 0xC9);  // a TR-DOS page arms the trap
  m->LoadRom();
  ASSERT_TRUE(m->HasTrDos());
  Program(*m, 0x10, {Marked(RomPage(0)), RamPage(5), RamPage(2), Marked(RamPage(8))});
  const struct {
    uint8_t Port7FFD;
    int32_t High;
  } cases[] = {{0x10, 8}, {0x13, 11}, {0x17, 15}};
  for (const auto& c : cases) {
    m->WritePort(0x7FFD, c.Port7FFD);
    EXPECT_EQ(m->Banks[3], c.High * 0x4000) << std::hex << int(c.Port7FFD);
    EXPECT_EQ(m->Banks[0], RomStart) << "48 BASIC while TR-DOS is off";
  }
  m->Processor()->PC = 0x3D2F;
  m->Processor()->Execute(m->Processor()->LocalTacts + 1);
  EXPECT_EQ(m->Banks[0], RomStart + 0x4000) << "TR-DOS";
  m->WritePort(0x0177, 0x03);
  EXPECT_EQ(m->Banks[0], RomStart + 0x4000) << "a remap keeps the TR-DOS state";
  m->Processor()->PC = 0x8000;
  m->Processor()->Execute(m->Processor()->LocalTacts + 1);
  EXPECT_EQ(m->Banks[0], RomStart);

  auto plus = BuildATM("TZXATMTurbo2Plus");
  Program(*plus, 0x00, {RomPage(3), RamPage(5), RamPage(2), Marked(RamPage(0))});
  plus->WritePort(0xFDFD, 0x07);  // page 63 of a 32-page model wraps into the block
  plus->WritePort(0x7FFD, 0x07);
  EXPECT_EQ(plus->Banks[3], 31 * 0x4000);
  plus->WritePort(0xFDFD, 0x01);
  EXPECT_EQ(plus->Banks[3], 15 * 0x4000);
}

// Once the firmware leaves its system mode (A9 = 1 at port xx77h), Spectrum
// programs may use ports xx77h and xxF7h for other things: only TR-DOS
// reaches the manager then.
TEST(ZXATMManager, SpectrumModeHidesThePortsOutsideTrDos) {
  auto m = BuildATM("TZXATMTurbo2");
  m->Memory()->SetByte(RomStart + 0x4000 + 0x2F00, 0xC9);
  m->LoadRom();
  Program(*m, 0x10, {Marked(RomPage(0)), RamPage(5), RamPage(2), RamPage(0)});
  m->WritePort(0xFF77, 0x03);
  ASSERT_EQ(m->Banks[3], 0);
  m->WritePort(0xFFF7, RamPage(9));
  m->WritePort(0x0077, 0x03);
  EXPECT_EQ(m->Banks[3], 0) << "ignored";
  EXPECT_TRUE(m->MemoryManager()->Enabled());
  m->Processor()->PC = 0x3D2F;  // TR-DOS
  m->Processor()->Execute(m->Processor()->LocalTacts + 1);
  m->WritePort(0xFFF7, RamPage(9));
  EXPECT_EQ(m->Banks[3], 9 * 0x4000);
}

TEST(ZXATMManager, RegistersTravelInTheStateAndDecideTheWindows) {
  auto m = BuildATM("TZXATMTurbo2PlusPlus");
  Program(*m, 0x10, {RamPage(6), RamPage(1), RamPage(12), RomPage(2)});
  for (bool corrupt : {false, true}) {
    TMemoryStream stream;
    {
      TQrTextWriter writer(&stream);
      const std::array<int32_t, 4> banks = m->Banks;
      // A document whose offsets disagree with its registers: the registers win.
      if (corrupt) m->Banks = {0x14000, 0x14000, 0x14000, 0x14000};
      m->SaveState(writer);
      m->Banks = banks;
    }
    auto loaded = BuildATM("TZXATMTurbo2PlusPlus");
    stream.Seek(0);
    TQrGroupTextReader reader(&stream);
    loaded->LoadState(reader);
    EXPECT_EQ(loaded->Banks, (std::array<int32_t, 4>{6 * 0x4000, 0x4000, 12 * 0x4000, RomStart + 0x8000})) << corrupt;
    EXPECT_TRUE(loaded->MemoryManager()->Enabled());
    loaded->WritePort(0x7FFD, 0x00);  // the other register set came along too
    for (int32_t bank : loaded->Banks) EXPECT_EQ(bank, SystemRom) << "set 0 was never written";
  }
}

// The firmware's start menu, drawn in the 80 x 25 text mode, and its
// SPECTRUM 48 entry starting 48 BASIC through the manager.
TEST_P(ZXATMFirmware, MenuStartsSpectrum48) {
  TZXBench bench(GetParam());
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), 70000);
  bench.Run(100);
  const TEmSurface& surface = *bench.Machine->Display()->MainSurface();
  ASSERT_EQ(surface.Width(), 640);
  ASSERT_EQ(surface.Height(), 200);
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  const std::string all = JoinLines(lines);
  ASSERT_EQ(lines.size(), 25u) << all;
  EXPECT_EQ(Centred(lines, 7), "Turbo 2+") << all;
  EXPECT_EQ(Centred(lines, 9), "C  P  /  M") << all;
  EXPECT_EQ(Centred(lines, 10), "T R - D O S    4 8") << all;
  EXPECT_EQ(Centred(lines, 11), "S P E C T R U M   1 2 8") << all;
  EXPECT_EQ(Centred(lines, 12), "S P E C T R U M   4 8") << all;
  EXPECT_EQ(Centred(lines, 16), "(c) MicroART") << all;

  for (int i = 0; i < 3; ++i) {  // the menu takes one step per key press, with a pause between
    bench.Tap(40);
    bench.Run(10);
  }
  bench.Tap(13);
  bench.Run(100);
  EXPECT_EQ(surface.Width(), 256);
  EXPECT_EQ(surface.Height(), 192);
  const auto screen = bench.Machine->ScreenText();
  EXPECT_EQ(screen[23], "\xC2\xA9 1982 Sinclair Research Ltd") << JoinLines(screen);
}

INSTANTIATE_TEST_SUITE_P(Models, ZXATMFirmware,
                         testing::Values("ZX/ATMTurbo2.cfg", "ZX/ATMTurbo2Plus.cfg", "ZX/ATMTurbo2PlusPlus.cfg"));

// TR-DOS 48 enters TR-DOS through the ROM trap; its own code then sets up
// the manager, which listens while TR-DOS runs.
TEST(ZXATMFirmwareStart, TrDos48Prompt) {
  TZXBench bench("ZX/ATMTurbo2Plus.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(100);
  bench.Tap(40);
  bench.Run(10);
  bench.Tap(13);
  bench.Run(600);
  const auto screen = bench.Machine->ScreenText();
  EXPECT_EQ(screen[1], "     * TR-DOS Ver 5.03 *") << JoinLines(screen);
  EXPECT_EQ(screen[23].substr(0, 2), "A>") << JoinLines(screen);
}

// SPECTRUM 128 maps the 128 editor, whose menu offers the TR-DOS page.
TEST(ZXATMFirmwareStart, Spectrum128Menu) {
  TZXBench bench("ZX/ATMTurbo2.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(100);
  for (int i = 0; i < 2; ++i) {
    bench.Tap(40);
    bench.Run(10);
  }
  bench.Tap(13);
  bench.Run(100);
  const auto screen = bench.Machine->ScreenText();
  EXPECT_EQ(screen[12], "       ?TR-DOS      ?") << JoinLines(screen);
  EXPECT_EQ(screen[23], "\xC2\xA9 1986 Sinclair Research Ltd") << JoinLines(screen);
}
