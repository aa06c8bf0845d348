/*
 * Tests of the console machine built through TColecoBench: the BIOS message and the test
 * cartridge's screens, the memory and port maps, controller reads from host keys and the host
 * joystick, the timing of the frame interrupt, cartridges opened as files, saved settings, and the
 * screen read back as text in each character mode. Each test builds its own bench; the fixture
 * gives a temporary folder that WriteFile fills and TearDown removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "chips/sound/sn76489.h"
#include "cpu/z80/zilog80.h"
#include "framework/file_formats.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/coleco/vdp.h"
#include "output/draw_device.h"
#include "tests/machines/coleco/coleco_cartridge.h"
#include "tests/machines/coleco/coleco_test_support.h"

namespace {

class ColecoVisionTest : public testing::Test {
 protected:
  void SetUp() override { Dir = UniqueTempDir("coleco"); }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  // Returns the full path, so the result goes straight to Open, RecogniseFile or OpenDocument.
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteWholeFile(Dir + name, bytes.data(), bytes.size());
    return Dir + name;
  }
  std::string Dir;
};

}  // namespace

TEST_F(ColecoVisionTest, BiosAsksForACartridge) {
  TColecoBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  // RunUntil checks the screen between frames, giving the BIOS up to 600 frames to show its
  // message.
  ASSERT_TRUE(bench.RunUntil("1982 COLECO", 600)) << bench.Screen();
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  // 24 rows, one per character row of the picture; the message sits on rows 13, 15, 17 and 21.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[13], "          TURN GAME OFF") << bench.Screen();
  EXPECT_EQ(lines[15], "    BEFORE INSERTING CARTRIDGE");
  EXPECT_EQ(lines[17], "       OR EXPANSION MODULE.");
  EXPECT_EQ(lines[21], "          \xC2\xA9 1982 COLECO");
}

TEST_F(ColecoVisionTest, OurCartridgeShowsItsTitleThenReadsTheKeypad) {
  TColecoBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.Open(WriteFile("keypad.col", coleco_cartridge::Build())));
  // The title screen shows within 100 frames; handing over to the cartridge takes far longer,
  // hence 800 frames below.
  ASSERT_TRUE(bench.RunUntil("KEYPAD TEST", 100)) << bench.Screen();
  EXPECT_TRUE(bench.ScreenHas("VARNIX PRESENTS")) << bench.Screen();
  EXPECT_TRUE(bench.ScreenHas("\xC2\xA9 2026 COLECO")) << bench.Screen();
  ASSERT_TRUE(bench.RunUntil("F", 800)) << "the title screen hands over to the cartridge\n" << bench.Screen();
  EXPECT_EQ(bench.Machine->ScreenText()[0], "F") << "no key held";
  bench.Host.Held = {'1', '2'};
  // Two frames give the program's once-per-frame loop at least one whole pass with the new keys
  // before the screen is read.
  bench.Run(2);
  EXPECT_EQ(bench.Machine->ScreenText()[0], "7") << "keys 1 and 2 together read as 2";
  bench.Host.Held = {'9'};
  bench.Run(2);
  // Key 9 reads as nibble 11; since 11 is not below 10 the program adds 7 and then 30h: 11 + 7 +
  // 48 = 66, the code of B.
  EXPECT_EQ(bench.Machine->ScreenText()[0], "B");
}

TEST_F(ColecoVisionTest, MemoryMap) {
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  struct Case {
    const char* Name;
    uint16_t Write, Read;
    bool WritingROM, WritingCart;
    uint8_t Expected;
  } cases[] = {
      {"BIOS is read-only", 0x0000, 0x0000, false, false, 0x31},
      {"BIOS written when allowed", 0x0000, 0x0000, true, false, 0x5A},
      {"expansion area reads FFh", 0x2000, 0x2000, true, true, 0xFF},
      {"expansion area top", 0x5FFF, 0x5FFF, true, true, 0xFF},
      {"RAM", 0x6000, 0x6000, false, false, 0x5A},
      {"RAM mirrored every 1 KiB", 0x6005, 0x7C05, false, false, 0x5A},
      {"RAM mirror written high", 0x7FFF, 0x63FF, false, false, 0x5A},
      {"empty cartridge socket", 0x8000, 0x8000, false, false, 0xFF},
      {"cartridge written when allowed", 0xFFFF, 0xFFFF, false, true, 0x5A},
  };
  // Reset before each case, so a byte written by one case cannot reach the next; the mirror cases
  // read 1C00h away from the write (6005h and 7C05h, 7FFFh and 63FFh), seven 1 KiB steps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    m.Reset();
    m.WritingROMEnabled = c.WritingROM;
    m.WritingCartEnabled = c.WritingCart;
    m.WriteMemory(c.Write, 0x5A);
    EXPECT_EQ(m.ReadMemory(c.Read), c.Expected);
  }
  // A BIOS byte and a cartridge byte are overwritten here to show what Reset restores and what it
  // keeps.
  m.WritingROMEnabled = true;
  m.WriteMemory(0x0000, 0x5A);
  m.WriteMemory(0x8000, 0x77);
  m.Reset();
  EXPECT_EQ(m.ReadMemory(0x0000), 0x31) << "reset reloads the BIOS";
  EXPECT_EQ(m.ReadMemory(0x8000), 0x77) << "reset keeps the cartridge";
  EXPECT_EQ(m.ReadMemory(0x6000), 0x00) << "reset clears the RAM";
  EXPECT_EQ(m.Processor()->GetSP(), 0xF000);
  EXPECT_TRUE(m.Processor()->IFF1);
}

TEST_F(ColecoVisionTest, PortMap) {
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  // None of these ranges has a readable device, so each read gives FFh.
  for (uint16_t port : {0x00, 0x7F, 0x80, 0x9F, 0xC0, 0xDF}) EXPECT_EQ(m.ReadPort(port), 0xFF) << port;
  m.WritePort(0xA1, 0x00);  // any odd port of A0h-BFh is the control port
  // 00h and 47h through two different odd ports still pair up into write address 0700h.
  m.WritePort(0xBB, 0x47);
  m.WritePort(0xA4, 0x99);  // any even one the data port
  EXPECT_EQ(m.VideoMemory()->GetByte(0x0700), 0x99);
  m.WritePort(0xA1, 0x00);
  m.WritePort(0xA1, 0x07);
  // 00h, 07h is a read address of 0700h: the chip fetches the 99h written there ahead, and the
  // data port returns it.
  EXPECT_EQ(m.ReadPort(0xBE), 0x99) << "the byte fetched ahead";
  m.VDP()->RaiseFrameFlag();
  // Bit 7 of the status is the frame flag, readable through any odd port of A0h-BFh.
  EXPECT_EQ(m.ReadPort(0xB5) & 0x80, 0x80);
  m.WritePort(0xE0, 0x85);  // the whole of E0h-FFh reaches the sound chip
  m.WritePort(0xF3, 0x12);
  // 85h gives tone 1 the low four bits 5 and 12h the high bits: 12h << 4 | 5 = 125h.
  EXPECT_EQ(m.SoundChip()->TonePeriod(0), 0x125);
  m.WritePort(0x20, 0x55);  // nothing below 80h
  // 0701h lies next to the byte written above; it stays 0 because port 20h reaches no device.
  EXPECT_EQ(m.VideoMemory()->GetByte(0x0701), 0x00);
}

TEST_F(ColecoVisionTest, ControllersFromHostKeys) {
  struct Case {
    const char* Name;
    std::vector<uint16_t> Held;
    uint16_t Port;
    bool Joystick;
    uint8_t Expected;
  } cases[] = {
      {"idle keypad", {}, 0xFC, false, 0x7F},
      {"idle stick", {}, 0xFC, true, 0x7F},
      {"key 1", {'1'}, 0xFC, false, 0x7D},
      {"keys 1 and 2 read as 2", {'1', '2'}, 0xFC, false, 0x77},
      {"key 0", {'0'}, 0xFC, false, 0x7A},
      {"number sign on =", {187}, 0xFC, false, 0x76},
      {"asterisk on -", {189}, 0xFC, false, 0x79},
      {"asterisk over 9", {'9', 189}, 0xFC, false, 0x79},
      {"right fire", {' '}, 0xFC, false, 0x3F},
      {"right fire in joystick mode", {' '}, 0xFC, true, 0x7F},
      {"left fire", {9}, 0xFC, true, 0x3F},
      {"up", {38}, 0xFC, true, 0x7E},
      {"right", {39}, 0xFC, true, 0x7D},
      {"down", {40}, 0xFC, true, 0x7B},
      {"left and up", {37, 38}, 0xFC, true, 0x76},
      {"stick in keypad mode", {37}, 0xFC, false, 0x7F},
      {"controller 2 keypad", {98}, 0xFE, false, 0x77},
      {"controller 2 ignores controller 1", {'2'}, 0xFE, false, 0x7F},
      {"controller 1 ignores controller 2", {98}, 0xFC, false, 0x7F},
      {"controller 2 stick", {'U', 'Z'}, 0xFF, true, 0x3E},
      {"controller 2 on any port with bit 1", {'N'}, 0xE2, true, 0x7B},
  };
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  // Idle reads 7Fh; a fire button clears bit 6 (3Fh); in joystick mode up, right, down and left
  // clear bits 0 to 3 (left and up: 7Fh without bits 0 and 3 is 76h); in keypad mode a key's code
  // takes the low four bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The held set is replaced for each case, so keys from one case never carry into the next.
    bench.Host.Held = std::set<uint16_t>(c.Held.begin(), c.Held.end());
    // The port written chooses the mode: 80h for keypad, C0h for joystick.
    m.WritePort(c.Joystick ? 0xC0 : 0x80, 0);
    EXPECT_EQ(m.ReadPort(c.Port), c.Expected);
  }
  // The host's joystick plays controller 1 beside its keys.
  bench.Host.Held.clear();
  bench.Host.Pad = {true, false, false, true, false, true};  // up, fire
  m.WritePort(0xC0, 0);
  // Host up and fire land on controller 1 as 3Eh, bits 0 and 6 clear, while controller 2 stays
  // idle.
  EXPECT_EQ(m.ReadPort(0xFC), 0x3E);
  EXPECT_EQ(m.ReadPort(0xFE), 0x7F);
  bench.Host.Pad = {};

  bench.Host.Held = {'1'};
  m.KeyboardFocus = false;
  m.WritePort(0x80, 0);
  // Without keyboard focus even a held key reads as idle.
  EXPECT_EQ(m.ReadPort(0xFC), 0x7F) << "keys count only while the window has the keyboard";
}

TEST_F(ColecoVisionTest, EnablingTheInterruptWithTheFrameFlagUpInterruptsAfterTheWrite) {
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  // LD A,20h; OUT (BFh),A; LD A,81h; OUT (BFh),A; NOP
  m.InsertCartridge({0x3E, 0x20, 0xD3, 0xBF, 0x3E, 0x81, 0xD3, 0xBF, 0x00});
  TZilog80& cpu = *m.Processor();
  // The test code sits at the start of the cartridge; the stack sits at 7400h, so the pushed
  // return address lands at 73FEh-73FFh.
  cpu.SetPC(0x8000);
  cpu.SetSP(0x7400);
  m.VDP()->RaiseFrameFlag();  // with interrupts off: no interrupt yet
  const int32_t start = cpu.LocalTacts;
  // Execute runs to the given tact count; 7 + 11 + 7 + 11 covers just the two loads and two OUTs,
  // so reaching 0066h proves the interrupt came before the NOP.
  cpu.Execute(start + 7 + 11 + 7 + 11);
  EXPECT_EQ(cpu.GetPC(), 0x0066) << "the interrupt follows the OUT at once";
  // 8008h is the NOP behind the second OUT, eight bytes into the code.
  EXPECT_EQ(m.ReadMemory(0x73FE) | m.ReadMemory(0x73FF) << 8, 0x8008) << "returning behind the OUT";
}

TEST_F(ColecoVisionTest, CartridgesThroughTheImporter) {
  TColecoBench bench;
  std::vector<uint8_t> big(0x4000);
  // Every byte is (i * 7 + 1) & FFh, so the last one at 3FFFh is FAh, telling it apart from FFh.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_TRUE(bench.Open(WriteFile("big.ROM", big)));
  // A 16 KiB image fills 8000h-BFFFh; the next address, C000h, reads FFh.
  EXPECT_EQ(bench.Machine->ReadMemory(0x8000 + 0x3FFF), big.back());
  EXPECT_EQ(bench.Machine->ReadMemory(0xC000), 0xFF);
  // Opening a cartridge leaves the processor as reset: PC 0000h and SP F000h.
  EXPECT_EQ(bench.Machine->Processor()->GetPC(), 0x0000);
  EXPECT_EQ(bench.Machine->Processor()->GetSP(), 0xF000);

  // A shorter cartridge leaves nothing of the one before.
  ASSERT_TRUE(bench.Open(WriteFile("small.col", {0xAA, 0x55, 0x01})));
  EXPECT_EQ(bench.Machine->ReadMemory(0x8002), 0x01);
  // Past the three bytes of the small cartridge everything reads FFh, none of the larger image's
  // bytes.
  for (uint16_t a : {0x8003, 0x8100, 0xBFFF, 0xFFFF}) EXPECT_EQ(bench.Machine->ReadMemory(a), 0xFF) << a;

  // Too large for the socket: refused, the running cartridge stays.
  const std::string huge = WriteFile("huge.col", std::vector<uint8_t>(TColecoVision::CartridgeSize + 1, 0x11));
  // One byte over CartridgeSize: no importer claims the file.
  EXPECT_EQ(RecogniseFile(huge), -1);
  TColecoVision* before = bench.Machine;
  // Forcing the cartridge importer by index fails as well, and the machine and its cartridge stay
  // as they were.
  EXPECT_FALSE(bench.Emulator->OpenDocument(huge, Importers().IndexOf("TEmulatorCOLImporter")));
  EXPECT_EQ(bench.Emulator->Document.Machine(), before);
  EXPECT_EQ(before->ReadMemory(0x8002), 0x01);
}

TEST_F(ColecoVisionTest, RomFilesBelongToTheColecoVisionOnlyWhileItRuns) {
  TColecoBench bench;
  const int col = Importers().IndexOf("TEmulatorCOLImporter");
  const std::string cartridge = WriteFile("game.rom", coleco_cartridge::Build());
  // While this machine runs, the cartridge importer claims a ".rom" file.
  EXPECT_EQ(RecogniseFile(cartridge), col);
  bench.Emulator->SetMachineIndex(bench.Emulator->Catalogue.IndexOf("", "TTestComputer"));
  ASSERT_STREQ(bench.Emulator->Document.Machine()->ClassName(), "TTestComputer");
  // Left to the importers of other machines that read ".rom" files.
  EXPECT_NE(RecogniseFile(cartridge), col);
  // Under another machine neither extension is claimed by the cartridge importer.
  EXPECT_NE(RecogniseFile(WriteFile("game.col", coleco_cartridge::Build())), col);
}

TEST_F(ColecoVisionTest, SettingsAndTheSixtyHertzFrame) {
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  // Frame tacts are the 3579545 Hz clock divided by the frame rate: 71590 at 50 Hz, 59659 at 60
  // Hz.
  EXPECT_EQ(m.FrameTacts(), 3579545 / 50);
  m.WritingCartEnabled = true;
  m.SetNMI60Hertz(true);
  m.Hands[1][TColecoVision::KeyUp] = 'W';
  EXPECT_EQ(m.Display()->FrameRate(), 60);
  EXPECT_EQ(m.FrameTacts(), 3579545 / 60);
  TMemoryStream stream;
  {
    // The writer lives in its own scope, so it is finished before the stream's bytes are read.
    TQrTextWriter writer(&stream);
    m.SaveSettings(writer);
  }
  std::string text(stream.Bytes().begin(), stream.Bytes().end());
  for (const char* key : {"WritingCartEnabled = 1", "WritingROMEnabled = 0", "NMI60Hertz = 1", "group PrimaryHand",
                          "Key0 = 48", "KeyNumber = 187", "KeyDown = 40", "group SecondaryHand", "KeyUp = 87"})
    EXPECT_NE(text.find(key), std::string::npos) << key;

  TColecoBench fresh;
  // The 12 characters of "KeyDown = 40" are replaced by an invalid key code to show that one bad
  // value is rejected while the other settings still load.
  text.replace(text.find("KeyDown = 40"), 12, "KeyDown = 999");
  TMemoryStream damaged(std::vector<uint8_t>(text.begin(), text.end()));
  TQrGroupTextReader reader(&damaged);
  fresh.Machine->LoadSettings(reader);
  EXPECT_TRUE(fresh.Machine->WritingCartEnabled);
  EXPECT_TRUE(fresh.Machine->NMI60Hertz());
  EXPECT_EQ(fresh.Machine->Display()->FrameRate(), 60);
  EXPECT_EQ(fresh.Machine->Hands[1][TColecoVision::KeyUp], 'W');
  // The rejected value leaves the primary hand's down key at its default, 40.
  EXPECT_EQ(fresh.Machine->Hands[0][TColecoVision::KeyDown], 40) << "no host key has code 999";
}

TEST_F(ColecoVisionTest, ScreenTextInEveryCharacterMode) {
  TColecoBench bench;
  TColecoVision& m = *bench.Machine;
  auto set_register = [&](int r, uint8_t value) {
    // Value first, then 80h | register number, the same pair the VDP tests send.
    m.WritePort(0xBF, value);
    m.WritePort(0xBF, uint8_t(0x80 | r));
  };
  uint8_t* vram = m.VideoMemory()->Data();
  // The BIOS keeps its characters from 1Dh (the copyright sign) on at 158Bh.
  auto glyph = [&](char c) { return m.Rom()->Data() + 0x158B + (c - 0x1D) * 8; };
  // BIOS glyphs start at 158Bh for code 1Dh, eight bytes each: H (48h) is at 158Bh + 2Bh * 8 =
  // 16E3h; invert FFh stores the glyph inverted.
  auto put_glyph = [&](int address, char c, uint8_t invert) {
    for (int y = 0; y < 8; ++y) vram[address + y] = glyph(c)[y] ^ invert;
  };

  // Graphics 1: inverse cells read as their characters, a cell whose ink
  // and paper are alike as a blank, other drawings as "?".
  set_register(0, 0x00);
  set_register(1, 0x40);
  // R2 06h puts names at 1800h, R3 80h colours at 2000h and R4 00h patterns at 0000h.
  set_register(2, 0x06);
  set_register(3, 0x80);
  set_register(4, 0x00);
  set_register(7, 0x01);
  put_glyph(0x80 * 8, 'H', 0xFF);
  put_glyph(0x81 * 8, 'I', 0xFF);
  vram[0x2000 + 0x80 / 8] = 0xF1;
  put_glyph(0x88 * 8, 'X', 0x00);
  // Ink and paper both 4: the X cannot be seen, so its cell reads as a blank.
  vram[0x2000 + 0x88 / 8] = 0x44;
  // Name 90h holds no glyph, only a striped pattern, so it reads as "?".
  for (int y = 0; y < 8; ++y) vram[0x90 * 8 + y] = 0x55;
  vram[0x2000 + 0x90 / 8] = 0xF1;
  const uint8_t names[] = {0x80, 0x81, 0x00, 0x88, 0x90};
  std::copy(std::begin(names), std::end(names), vram + 0x1800 + 32);
  // Row 1 holds names 80h, 81h, 00h, 88h, 90h; blank cells after the last character are not kept,
  // so the row ends at "?".
  EXPECT_EQ(m.ScreenText()[1], "HI  ?");

  // Text: forty six-pixel columns.
  set_register(1, 0x50);
  // Text mode: names from 0000h, forty to a row, patterns from 0800h; all 960 names are filled
  // with spaces first.
  set_register(2, 0x00);
  set_register(4, 0x01);
  set_register(7, 0xF4);
  std::fill(vram, vram + 960, uint8_t(' '));
  for (int c = ' '; c <= 'Z'; ++c) put_glyph(0x0800 + c * 8, char(c), 0x00);
  // Row 2 begins at name 2 * 40 = 80; its first and last columns hold 1 and Z.
  vram[2 * 40 + 39] = 'Z';
  vram[2 * 40 + 0] = '1';
  const std::vector<std::string> text = m.ScreenText();
  ASSERT_EQ(text.size(), 24u);
  EXPECT_EQ(text[2], "1" + std::string(38, ' ') + "Z");

  // Graphics 2: a row of the bottom third takes that third's pattern and colours.
  set_register(0, 0x02);
  set_register(1, 0x40);
  set_register(2, 0x06);
  set_register(3, 0xFF);
  // Graphics 2: R4 03h takes patterns in 2048-byte thirds from 0000h and R3 FFh colours from
  // 2000h; the bottom third starts at row 16.
  set_register(4, 0x03);
  std::fill(vram, vram + 0x1800, uint8_t(0));
  std::fill(vram + 0x1800, vram + 0x1B00, uint8_t(0));
  put_glyph(2 * 2048 + 0x41 * 8, 'A', 0x00);
  // Ink 15 on paper 0 for each of the glyph's eight rows in the bottom third.
  std::fill(vram + 0x2000 + 2 * 2048 + 0x41 * 8, vram + 0x2000 + 2 * 2048 + 0x42 * 8, uint8_t(0xF0));
  vram[0x1800 + 16 * 32] = 0x41;
  vram[0x1800 + 0 * 32] = 0x41;  // the top third holds no pattern for it
  const std::vector<std::string> pattern = m.ScreenText();
  // Row 0 names the same 41h, but the top third's pattern is empty, so the row reads "".
  EXPECT_EQ(pattern[16], "A");
  EXPECT_EQ(pattern[0], "");

  set_register(1, 0x00);
  // R1 00h turns the display bit off.
  EXPECT_TRUE(m.ScreenText().empty()) << "a blanked screen shows no text";
}
