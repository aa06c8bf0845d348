// The Agat-7's bus, segments, language card, screen select, keyboard and
// interrupts as tables, on firmware of the test's own (vectors and a font
// whose glyph c has every row equal to c).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "chips/sound/speaker.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "framework/virtual_keys.h"
#include "machines/agat/agat7.h"
#include "output/draw_device.h"
#include "output/em_surface.h"

namespace {

// The NMI and IRQ vectors point into RAM, so tests can place handlers there. ResetVector only has
// to appear in PC.
constexpr uint16_t ResetVector = 0x1234, IrqVector = 0x0310, NmiVector = 0x0300;

class TTestFirmware : public TMachineEnvironment {
 public:
  TTestFirmware() {
    // EAh is the 6502 NOP, so every ROM byte other than the vectors reads EAh.
    Rom.fill(0xEA);
    // Stores a 16-bit vector low byte first, as the 6502 reads it.
    auto vector = [this](int at, uint16_t value) {
      Rom[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
      Rom[static_cast<size_t>(at + 1)] = static_cast<uint8_t>(value >> 8);
    };
    // Offsets 7FAh–7FFh of the 2 KiB ROM show at FFFAh–FFFFh while the ROM sits at F800h, as the
    // reset test's FFFCh read shows.
    vector(0x7FA, NmiVector);
    vector(0x7FC, ResetVector);
    vector(0x7FE, IrqVector);
    // Eight bytes per glyph, so every row of glyph c equals c. Glyph FFh has every pixel set, and
    // glyph 0Fh has its right four pixels set.
    for (size_t i = 0; i < Font.size(); ++i) Font[i] = static_cast<uint8_t>(i / 8);
  }
  // Serves only the names "ROM" and "FONT", copying at most 2048 bytes. Any other name fails.
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    const uint8_t* from = name == "ROM" ? Rom.data() : name == "FONT" ? Font.data() : nullptr;
    if (!from) return false;
    std::copy_n(from, std::min<size_t>(size, 2048), static_cast<uint8_t*>(buffer));
    return true;
  }
  std::array<uint8_t, 2048> Rom{};
  std::array<uint8_t, 2048> Font{};
};

class AgatMachine : public testing::Test {
 protected:
  void SetUp() override {
    // The environment is set before CreateMachine so the machine reads this firmware. TearDown
    // destroys the machine before clearing the environment.
    SetMachineEnvironment(&Firmware);
    Owner = CreateMachine(*FindMachineClass("TAgat7"));
    Agat = static_cast<TAgat7*>(Owner.get());
  }
  void TearDown() override {
    Owner.reset();
    SetMachineEnvironment(nullptr);
  }
  // Raw RAM in 8 KiB pages: page p starts at p × 2000h.
  uint8_t* Ram() { return Agat->Memory()->Data(); }
  // Returns the palette index of one pixel on the main surface.
  uint8_t PixelAt(int32_t x, int32_t y) { return Agat->Display()->MainSurface()->ScanLine(y)[x]; }

  TTestFirmware Firmware;
  std::unique_ptr<TMachine> Owner;
  TAgat7* Agat = nullptr;
};

TEST_F(AgatMachine, ResetStartsAtTheRomVectorWithEverySegmentInPlace) {
  EXPECT_EQ(Agat->Processor()->PC, ResetVector);
  // Each of the eight segment registers maps its 8 KiB CPU window to the page with the same
  // number.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Agat->Segment(i), i);
  EXPECT_EQ(Agat->BusRead(0xC080), 0xFF) << "language-card status after reset";
  // Reads the low byte of ResetVector from the ROM.
  EXPECT_EQ(Agat->BusRead(0xFFFC), 0x34);
  EXPECT_EQ(Agat->VideoMode(), 0);
  EXPECT_TRUE(Agat->FirstHalf() && Agat->ROMEnabled() && Agat->ReadEnabled() && Agat->WriteEnabled());
}

TEST_F(AgatMachine, SegmentRegistersTakeTheirPageFromTheAddress) {
  // The address chooses both register and page: C123h sets register 2 to page 3, and the data byte
  // is ignored.
  Agat->BusWrite(0xC123, 0x55);
  EXPECT_EQ(Agat->Segment(2), 3);
  // Reading a register gives its number in the high nibble and its page in the low nibble: 23h for
  // register 2 on page 3, 77h for register 7.
  EXPECT_EQ(Agat->BusRead(0xC120), 0x23);
  EXPECT_EQ(Agat->BusRead(0xC170), 0x77);
  EXPECT_EQ(Agat->BusRead(0xC190), 0xFF) << "beyond the eight registers";
  // 4005h lies in segment 2's window (4000h–5FFFh), now page 3, so the byte lands at offset 5 of
  // page 3.
  Agat->BusWrite(0x4005, 0xA5);
  EXPECT_EQ(Ram()[3 * 0x2000 + 5], 0xA5);
  EXPECT_EQ(Agat->BusRead(0x6005), 0xA5) << "segment 3 still shows page 3";
  Agat->BusRead(0xC12F);  // a read selects nothing
  EXPECT_EQ(Agat->Segment(2), 3);
  // Register 6 goes to page 15.
  Agat->BusWrite(0xC16F, 0);
  Agat->BusWrite(0xC001, 0);
  Agat->BusWrite(0xC00E, 0);
  // D234h is offset 1234h of segment 6's page, in the window's upper half.
  Ram()[15 * 0x2000 + 0x1234] = 0x42;
  EXPECT_EQ(Agat->BusRead(0xD234), 0x42) << "the window follows segment 6";
}

// Each row: the switch written, then the status read and the flags.
TEST_F(AgatMachine, LanguageCardSwitchAndStatus) {
  struct TRow {
    uint16_t Address;
    uint8_t Status;
    bool FirstHalf, Rom, Read, Write;
  };
  // Rows run in order on one machine, so each row's status also depends on the switches written
  // before it.
  const TRow rows[] = {
      {0xC080, 0x02, true, false, true, false},  {0xC088, 0x0A, false, false, true, false},
      {0xC081, 0x01, true, true, false, true},   {0xC083, 0x03, true, false, true, true},
      {0xC082, 0x03, true, false, true, true},   {0xC08B, 0x0B, false, false, true, true},
      {0xC08F, 0x0B, false, false, true, true},  {0xC087, 0x03, true, false, true, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.Address));
    Agat->BusWrite(row.Address, 0);
    // C080h reads back the language-card status.
    EXPECT_EQ(Agat->BusRead(0xC080), row.Status);
    EXPECT_EQ(Agat->FirstHalf(), row.FirstHalf);
    EXPECT_EQ(Agat->ROMEnabled(), row.Rom);
    EXPECT_EQ(Agat->ReadEnabled(), row.Read);
    EXPECT_EQ(Agat->WriteEnabled(), row.Write);
  }
}

TEST_F(AgatMachine, UpperMemoryFollowsTheLanguageCard) {
  Ram()[7 * 0x2000 + 0x1900] = 0x11;  // under the ROM at F900h
  Ram()[6 * 0x2000 + 0x1100] = 0x22;  // D100h, upper half of segment 6
  Ram()[6 * 0x2000 + 0x0100] = 0x33;  // lower half
  Ram()[7 * 0x2000 + 0x0100] = 0x44;  // E100h
  EXPECT_EQ(Agat->BusRead(0xF900), 0xEA) << "the ROM";
  EXPECT_EQ(Agat->BusRead(0xD100), 0x22);
  Agat->BusWrite(0xC081, 0);  // ROM reads, RAM writes, no RAM reads
  // With RAM reads off, the whole D000h–F7FFh range reads FFh, while the ROM from F800h stays
  // visible.
  EXPECT_EQ(Agat->BusRead(0xD100), 0xFF);
  EXPECT_EQ(Agat->BusRead(0xE100), 0xFF);
  EXPECT_EQ(Agat->BusRead(0xF7FF), 0xFF);
  EXPECT_EQ(Agat->BusRead(0xF800), 0xEA);
  Agat->BusWrite(0xF900, 0x99);  // reaches the RAM under the ROM
  EXPECT_EQ(Ram()[7 * 0x2000 + 0x1900], 0x99);
  Agat->BusWrite(0xC088, 0);  // the window's lower half; only that changes
  // 09h is the 01h set by C081h plus 08h for the lower half.
  EXPECT_EQ(Agat->BusRead(0xC080), 0x09);
  Agat->BusWrite(0xC083, 0);  // RAM reads and writes
  EXPECT_EQ(Agat->BusRead(0xF900), 0x99);
  EXPECT_EQ(Agat->BusRead(0xD100), 0x22);
  Agat->BusWrite(0xC08B, 0);
  EXPECT_EQ(Agat->BusRead(0xD100), 0x33) << "lower half of segment 6";
  Agat->BusWrite(0xD100, 0x55);
  EXPECT_EQ(Ram()[6 * 0x2000 + 0x0100], 0x55);
  Agat->BusWrite(0xC080, 0);  // RAM reads, writes dropped, the upper half again
  Agat->BusWrite(0xD100, 0x66);
  Agat->BusWrite(0xE100, 0x66);
  // Because writes were dropped, D100h and E100h keep their earlier bytes.
  EXPECT_EQ(Agat->BusRead(0xD100), 0x22);
  EXPECT_EQ(Agat->BusRead(0xE100), 0x44);
  // The lower-half byte written while C08Bh was set is untouched.
  EXPECT_EQ(Ram()[6 * 0x2000 + 0x0100], 0x55);
}

TEST_F(AgatMachine, ScreenSelectTable) {
  struct TRow {
    uint16_t Address;
    int32_t Mode, Page, Width;
  };
  // Rows run in order. Mode, page and drawn width are checked after each access, and mode 5 is the
  // only mode drawn 512 wide.
  const TRow rows[] = {
      {0xC706, 4, 0x0800, 256}, {0xC782, 5, 0x0000, 512}, {0xC760, 2, 0xD000, 256}, {0xC768, 2, 0xC000, 256},
      {0xC7FF, 2, 0xC000, 256}, {0xC700, 2, 0x0000, 256}, {0xC748, 2, 0x8000, 256}, {0xC711, 3, 0x2000, 256},
      {0xC779, 3, 0x1E000, 256}, {0xC733, 0, 0x6000, 256}, {0xC74B, 0, 0x18000, 256}, {0xC7AE, 5, 0x4000 + 0x1800, 512},
      {0xC7CB, 1, 0x4000 + 0x1800, 256}, {0xC7F2, 5, 0xE000, 512}, {0xC7EB, 1, 0xE000, 256}, {0xC790, 1, 0xE000, 256},
      {0xC722, 4, 0x4000, 256},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.Address));
    // Odd addresses are read and even ones written, which shows both kinds of access select the
    // screen.
    if (row.Address & 1)
      Agat->BusRead(row.Address);
    else
      Agat->BusWrite(row.Address, 0x5A);  // reads and writes alike
    EXPECT_EQ(Agat->VideoMode(), row.Mode);
    EXPECT_EQ(Agat->VideoPage(), row.Page);
    // Width belongs to the drawn surface, so DrawScreen runs after each switch.
    Agat->DrawScreen();
    EXPECT_EQ(Agat->Display()->MainSurface()->Width(), row.Width);
  }
}

// In the 32-column text the attribute decides: bit 5 draws the glyph in its
// colour on black, bit 3 does so in one blink phase of 25 frames, neither
// draws it inverse (black on the colour).
TEST_F(AgatMachine, TextAttributesBlinkEvery25Frames) {
  Agat->BusRead(0xC702);  // 32-column text at 0000h
  // Colour 1 blinking, always normal, always inverse; 39h: colour 8 + 4.
  const uint8_t attributes[] = {0x0C, 0x24, 0x04, 0x39};
  for (int i = 0; i < 4; ++i) {
    Ram()[2 * i] = 0xFF;  // the test font's glyph with every pixel set
    Ram()[2 * i + 1] = attributes[i];
  }
  // Each string records only changes of a cell's left pixel across frames: '.' is black, '#'
  // colour 1, 'c' colour 12.
  std::string phases[4];
  // 100 frames make four blink phases of 25 frames each.
  for (int frame = 0; frame < 100; ++frame) {
    Agat->DrawScreen();
    for (int i = 0; i < 4; ++i) {
      const uint8_t pixel = PixelAt(8 * i, 0);
      const char mark = pixel == 0 ? '.' : pixel == 1 ? '#' : pixel == 12 ? 'c' : '?';
      if (phases[i].empty() || phases[i].back() != mark) phases[i] += mark;
    }
  }
  // The blinking cell starts black: the first frame turns the phase on, which shows it inverse.
  EXPECT_EQ(phases[0], ".#.#");
  EXPECT_EQ(phases[1], "#");
  // The inverse of a glyph with every pixel set is all black.
  EXPECT_EQ(phases[2], ".");
  // 39h has bit 5 set, so colour 12 is drawn normally.
  EXPECT_EQ(phases[3], "c");
}

TEST_F(AgatMachine, TextBlinkSwapsInkAndPaper) {
  Agat->BusRead(0xC702);
  Ram()[0] = 0x0F;  // glyph rows 0Fh: left half paper, right half ink
  Ram()[1] = 0x0F;  // colour 4 + 2 + 1 = 7, blinking
  std::string seen;
  // 60 frames give 25 inverse, 25 normal and 10 inverse frames.
  for (int frame = 0; frame < 60; ++frame) {
    Agat->DrawScreen();
    // Compares the leftmost and rightmost pixels of the first cell.
    const std::string cell = std::to_string(PixelAt(0, 0)) + "/" + std::to_string(PixelAt(7, 0));
    // Appends the cell only when it differs from the last entry after the final space.
    if (seen.empty() || seen.substr(seen.rfind(' ') + 1) != cell) seen += " " + cell;
  }
  // The first frame turns the phase on, which shows the blinking text inverse.
  EXPECT_EQ(seen, " 7/0 0/7 7/0") << "inverse, normal, inverse";
}

TEST_F(AgatMachine, KeyTranslationTable) {
  struct TRow {
    uint16_t Key;
    bool Shift, Russian, Caps;
    uint8_t Code;
  };
  // Shift and Caps cancel each other for Latin letters: 'A' with both gives 61h, the same as with
  // neither. Keys without a code give 00h.
  const TRow rows[] = {
      {'A', false, false, false, 0x61}, {'A', true, false, false, 0x41},  {'A', false, false, true, 0x41},
      {'A', true, false, true, 0x61},   {'A', false, true, false, 0x46},  {'A', true, true, false, 0x66},
      {'1', false, true, false, 0x21},  {'1', false, false, false, 0x31}, {'6', true, false, false, 0x5E},
      {'M', false, true, false, 0x58},  {'I', false, true, false, 0x5B},  {'I', true, true, false, 0x7B},
      {'O', false, true, true, 0x7D},   {'X', false, true, false, 0x5E},  {'X', true, true, false, 0xFE},
      {vk::OemPeriod, false, true, false, 0xC0}, {vk::Oem6, true, true, false, 0xFF},
      {vk::Oem7, false, true, true, 0xFC},       {vk::Oem2, true, true, false, 0x2E},
      {vk::Oem2, false, true, false, 0x2C},      {vk::Oem1, false, true, false, 0x56},
      {vk::Oem1, false, false, false, 0x3B},     {vk::Oem1, true, false, false, 0x3A},
      {vk::Oem4, false, true, false, 0x48},      {vk::OemMinus, true, false, false, 0x5F},
      {vk::Back, false, false, false, 0x1B},     {vk::Return, true, true, false, 0x0D},
      {vk::Left, false, false, false, 0x08},     {vk::Numpad0 + 5, false, false, false, 0x14},
      {vk::F1 + 7, false, false, false, 0x0E},   {vk::Divide, false, false, false, 0x18},
      {vk::Shift, true, false, false, 0x00},     {vk::Escape, false, false, false, 0x00},
  };
  for (const TRow& row : rows)
    EXPECT_EQ(TAgat7::TranslateKey(row.Key, row.Shift, row.Russian, row.Caps), row.Code)
        << "key " << row.Key << " shift " << row.Shift << " russian " << row.Russian << " caps " << row.Caps;
}

TEST_F(AgatMachine, KeysLatchUntilTakenAndAltSwitchesTheRegister) {
  uint16_t key = 'A';
  Agat->KeyDown(key, 0);
  // C000h shows the code with bit 7 as the strobe: 61h | 80h = E1h.
  EXPECT_EQ(Agat->BusRead(0xC000), 0xE1);
  // C00Fh reads the same latch as C000h.
  EXPECT_EQ(Agat->BusRead(0xC00F), 0xE1);
  Agat->KeyDown(key, ShiftKey);
  // A second key replaces the waiting one: 41h | 80h = C1h.
  EXPECT_EQ(Agat->BusRead(0xC000), 0xC1);
  // Reading C010h clears the strobe; C000h then shows the code with bit 7 clear.
  EXPECT_EQ(Agat->BusRead(0xC010), 0xFF);  // taken
  EXPECT_EQ(Agat->BusRead(0xC000), 0x41);
  EXPECT_EQ(Agat->BusRead(0xC063), 0x80) << "Latin register";
  key = vk::Menu;
  // vk::Menu switches to the Russian register, lights RUSLed and clears bit 7 of C063h.
  Agat->KeyDown(key, 0);
  EXPECT_TRUE(Agat->RUSLed);
  EXPECT_EQ(Agat->BusRead(0xC063), 0x00);
  key = 'A';
  Agat->KeyDown(key, 0);
  // In the Russian register 'A' gives 46h, as in the table, plus the strobe bit: C6h.
  EXPECT_EQ(Agat->Key, 0xC6);
  key = '1';
  Agat->KeyDown(key, 0);
  // '1' gives 21h | 80h = A1h.
  EXPECT_EQ(Agat->Key, 0xA1);
  key = vk::Shift;
  Agat->KeyDown(key, ShiftKey);
  EXPECT_EQ(Agat->Key, 0x00) << "an untranslated key takes back the waiting one";
}

TEST_F(AgatMachine, F9JumpsThroughTheIrqVectorWithoutPushing) {
  TMOS6502& cpu = *Agat->Processor();
  // Sets D plus bit 5, so the test can check below that F9 clears D and sets I.
  cpu.P = TMOS6502::FlagD | 0x20;
  cpu.S = 0xF0;
  uint16_t key = vk::F1 + 8;
  Agat->KeyDown(key, 0);
  EXPECT_EQ(cpu.PC, IrqVector);
  EXPECT_EQ(cpu.S, 0xF0);
  EXPECT_EQ(cpu.P & (TMOS6502::FlagD | TMOS6502::FlagI), TMOS6502::FlagI);
  EXPECT_EQ(Agat->Key, 0x00) << "F9 is not a key of the Agat";
}

// A frame with the timed interrupts on raises one NMI and 13 IRQs; C020h
// turns them off, C040h on.
TEST_F(AgatMachine, FrameInterrupts) {
  const uint8_t program[] = {0x58, 0x4C, 0x01, 0x02};  // 0200: CLI; JMP 0201
  const uint8_t nmi[] = {0xE6, 0x10, 0x40};             // INC 10h; RTI
  const uint8_t irq[] = {0xE6, 0x11, 0x40};             // INC 11h; RTI
  // The handlers are placed at the RAM addresses the ROM vectors point to.
  std::copy(std::begin(program), std::end(program), Ram() + 0x200);
  std::copy(std::begin(nmi), std::end(nmi), Ram() + NmiVector);
  std::copy(std::begin(irq), std::end(irq), Ram() + IrqVector);
  // Starting at the loop leaves the CPU idling with interrupts unmasked.
  Agat->Processor()->PC = 0x200;
  Agat->RunFrame(Agat->FrameTacts());
  EXPECT_EQ(Ram()[0x10] + Ram()[0x11], 0) << "off after reset";
  // Reading C040h turns the timed interrupts on.
  Agat->BusRead(0xC040);
  EXPECT_TRUE(Agat->TimedInterruptEnabled);
  Agat->RunFrame(Agat->FrameTacts());
  // Each handler counts in its own zero-page byte: one NMI and 13 IRQs in the frame.
  EXPECT_EQ(Ram()[0x10], 1);
  EXPECT_EQ(Ram()[0x11], 13);
  // A write to C020h turns them off, so the counts stay where they are.
  Agat->BusWrite(0xC020, 0);
  EXPECT_FALSE(Agat->TimedInterruptEnabled);
  Agat->RunFrame(Agat->FrameTacts());
  EXPECT_EQ(Ram()[0x10], 1);
  EXPECT_EQ(Ram()[0x11], 13);
}

TEST_F(AgatMachine, CommonDecoderReadsFFAndToggles) {
  const bool before = Agat->Speaker()->Value();
  // Reading C030h returns FFh and toggles the speaker.
  EXPECT_EQ(Agat->BusRead(0xC030), 0xFF);
  EXPECT_NE(Agat->Speaker()->Value(), before);
  // A write to C03Fh toggles the speaker again, back to the starting level.
  Agat->BusWrite(0xC03F, 0);
  EXPECT_EQ(Agat->Speaker()->Value(), before);
  EXPECT_EQ(Agat->BusRead(0xC050), 0xFF);
  EXPECT_EQ(Agat->BusRead(0xC060), 0x00) << "no tape playing";
  EXPECT_EQ(Agat->BusRead(0xC300), 0xFF) << "no controller firmware here";
  EXPECT_EQ(Agat->BusRead(0xC200), 0xFF);
}

// Damaged state values are brought into range before use.
TEST_F(AgatMachine, LoadedStateIsBounded) {
  TMemoryStream stream;
  // Segment0 is above the last page and Segment3 below zero; VideoPage is near the top of RAM with
  // mode 2; TextBlinkCount is far above a phase; FirstHalf is 0.
  stream.WriteString(
      "Segment0 = 99\r\nSegment3 = -4\r\nSegment6 = 15\r\nVideoPage = 131071\r\nVideoMode = 2\r\n"
      "TextBlinkCount = 100000\r\nFirstHalf = 0\r\n");
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  Agat->LoadState(reader);
  // Pages are clamped to 0–15: 99 becomes 15 and -4 becomes 0.
  EXPECT_EQ(Agat->Segment(0), 15);
  EXPECT_EQ(Agat->Segment(3), 0);
  EXPECT_EQ(Agat->VideoMode(), 2);
  // A mode-2 screen is 4000h bytes, so the page moves to 20000h − 4000h = 1C000h, the last place
  // where it fits.
  EXPECT_EQ(Agat->VideoPage(), 0x20000 - 0x4000) << "the four-colour screen inside the RAM";
  // The blink counter is clamped to 25, one phase.
  EXPECT_EQ(Agat->TextBlinkCount, 25);
  Ram()[15 * 0x2000 + 0x0123] = 0x77;
  // With segment 6 on page 15 and FirstHalf 0, D123h reads offset 0123h, in the page's lower half.
  EXPECT_EQ(Agat->BusRead(0xD123), 0x77) << "the window follows the loaded segment and half";
  // A frame and ScreenText must then run on the clamped state.
  Agat->RunFrame(Agat->FrameTacts());
  Agat->ScreenText();

  TMemoryStream mode;
  // A negative mode and a negative page both become 0.
  mode.WriteString("VideoMode = -3\r\nVideoPage = -5\r\n");
  mode.Seek(0);
  TQrGroupTextReader mode_reader(&mode);
  Agat->LoadState(mode_reader);
  EXPECT_EQ(Agat->VideoMode(), 0);
  EXPECT_EQ(Agat->VideoPage(), 0);
  TMemoryStream high;
  // A mode that is too large becomes 5, the highest.
  high.WriteString("VideoMode = 77\r\n");
  high.Seek(0);
  TQrGroupTextReader high_reader(&high);
  Agat->LoadState(high_reader);
  EXPECT_EQ(Agat->VideoMode(), 5);
}

}  // namespace
