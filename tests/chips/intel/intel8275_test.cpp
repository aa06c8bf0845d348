/*
 * Tests for the CRT controller. It is programmed through command and parameter writes, and it
 * draws text from machine memory onto the display surface using glyphs from a font ROM.
 * TFontEnvironment serves that ROM under the name "FONT". The helpers read the drawn picture back:
 * Cell cuts a 6 x 8 cell from the surface, Recognise matches it against every normal glyph, and
 * ReadRow turns a row of cells into UTF-8 text through the KOI-7 tables. Each RenderText call acts
 * as one frame, which drives cursor blinking and redrawing only what changed. The tests also cover
 * state round trips and the clamping of damaged saved state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/machine_environment.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/chips/intel/intel_chips_machine.h"
#include "tests/support/test_paths.h"

namespace {

// Supplies "FONT" from a file, as a machine description would.
class TFontEnvironment : public TMachineEnvironment {
 public:
  // The environment registers itself for its lifetime and unregisters on destruction. Tests
  // declare it before the machine, so it is in place when the font is read and outlives the
  // machine.
  explicit TFontEnvironment(std::string path) : Path(std::move(path)) { SetMachineEnvironment(this); }
  ~TFontEnvironment() override { SetMachineEnvironment(nullptr); }
  // Any other name returns false. A missing file still returns true but copies nothing, so the
  // font stays blank, which MissingFontLeavesEveryGlyphBlank relies on. A short file fills only
  // the first bytes.
  bool ReadRomFile(const std::string& name, void* buffer, size_t size) override {
    if (name != "FONT") return false;
    if (!std::filesystem::exists(Path)) return true;  // listed but missing
    std::vector<uint8_t> bytes = ReadWholeFile(Path);
    std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
    return true;
  }

 private:
  std::string Path;
};

std::string FontPath() {
  std::string path = RomFolder() + "/rk86/sgr.bin";
  // A missing file fails the test but still returns the path, so the test runs on with blank
  // glyphs rather than crashing.
  EXPECT_TRUE(std::filesystem::exists(path)) << "missing firmware: " << path;
  return path;
}

// The upper half of KOI-7 (codes 60h..7Eh) holds the Russian letters.
const char* const Koi7Russian[] = {"Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й", "К", "Л", "М", "Н", "О",
                                   "П", "Я", "Р", "С", "Т", "У", "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч"};

std::vector<uint8_t> Koi7(const std::string& utf8) {
  std::vector<uint8_t> codes;
  // At each position every Russian letter is tried as a UTF-8 prefix. A match emits 0x60 plus its
  // index and skips its bytes, so "Р" (index 18) gives 0x72. Any other byte, such as '-' or '8',
  // is copied as one code.
  for (size_t i = 0; i < utf8.size();) {
    bool found = false;
    for (size_t k = 0; k < std::size(Koi7Russian) && !found; ++k)
      if (utf8.compare(i, std::strlen(Koi7Russian[k]), Koi7Russian[k]) == 0) {
        codes.push_back(static_cast<uint8_t>(0x60 + k));
        i += std::strlen(Koi7Russian[k]);
        found = true;
      }
    if (!found) codes.push_back(static_cast<uint8_t>(utf8[i++]));
  }
  return codes;
}

std::string FromKoi7(int code) {
  // This is the inverse of Koi7 for single codes: 0x60..0x7E give a Russian letter, and anything
  // else gives the byte as a one-character string.
  if (code >= 0x60 && code < 0x7F) return Koi7Russian[code - 0x60];
  return std::string(1, static_cast<char>(code));
}

// The 6 x 8 pixels of a character cell of the picture.
std::vector<uint8_t> Cell(const TEmSurface& surface, int32_t column, int32_t row) {
  std::vector<uint8_t> pixels;
  // The 48 values come row by row, matching the order GlyphCell produces, so the two can be
  // compared with ==.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 6; ++x) pixels.push_back(static_cast<uint8_t>(surface.GetPixel(column * 6 + x, row * 8 + y)));
  return pixels;
}

std::vector<uint8_t> GlyphCell(const TIntel8275& crt, TIntel8275::TGlyphSet set, int32_t code) {
  const uint8_t* glyph = crt.Glyph(set, static_cast<uint8_t>(code));
  std::vector<uint8_t> pixels;
  // Glyph rows are 8 bytes apart, but only their first 6 pixels are shown in a cell, so the
  // remaining two of each row are skipped.
  for (int32_t y = 0; y < 8; ++y) pixels.insert(pixels.end(), glyph + y * 8, glyph + y * 8 + 6);
  return pixels;
}

// The code of the character generator's 128 whose glyph the cell shows;
// where Latin and Russian letters look alike the Russian one (higher code)
// is taken. -1 when no glyph matches.
int32_t Recognise(const TIntel8275& crt, const std::vector<uint8_t>& cell) {
  // Each cell costs up to 128 full comparisons against the normal glyph set; reversed or
  // underlined cells are not recognised and come back as -1.
  for (int32_t code = 0x7F; code >= 0; --code)
    if (GlyphCell(crt, TIntel8275::NormalGlyphs, code) == cell) return code;
  return -1;
}

std::string ReadRow(const TIntel8275& crt, const TEmSurface& surface, int32_t row, int32_t columns) {
  std::string text;
  for (int32_t column = 0; column < columns; ++column) {
    const int32_t code = Recognise(crt, Cell(surface, column, row));
    text += code < 0 ? "?" : FromKoi7(code);
  }
  // Trailing blanks are trimmed. For an all-blank row find_last_not_of returns npos, and npos + 1
  // wraps to 0, so the whole string is erased and the row reads "".
  return text.erase(text.find_last_not_of(' ') + 1);
}

void Program(TIntel8275& crt, std::vector<uint8_t> command, std::vector<uint8_t> parameters = {}) {
  // Only the first element of command is written; the vector form just lets call sites use braces.
  crt.WriteCommand(command[0]);
  for (uint8_t p : parameters) crt.WriteParameter(p);
}

// The Radio-86RK monitor's programming: 78 x 30 characters of 10 lines,
// blinking underline cursor, display started, cursor at the top left.
void ProgramLikeTheMonitor(TIntel8275& crt) {
  // The reset command takes four parameters. 0x4D (77) gives 78 columns and 0x1D (29) gives 30
  // rows, since both count from one less than the value.
  Program(crt, {0x00}, {0x4D, 0x1D, 0x99, 0x93});
  Program(crt, {0x27});
  Program(crt, {0x80}, {0x00, 0x00});
}

// The same address the 8257 test programs as the start of DMA channel 2.
constexpr int32_t ScreenStart = 0x76D0;

}  // namespace

TEST(Intel8275, ResetCommandSetsTheGeometry) {
  TIntelChipsMachine m;
  TIntel8275& crt = *m.Crt;
  Program(crt, {0x00}, {0x4D, 0x1D, 0x99, 0x93});
  EXPECT_EQ(crt.ScreenWidth(), 78);
  EXPECT_EQ(crt.ScreenHeight(), 30);
  EXPECT_EQ(crt.SymbolHeight(), 10);
  EXPECT_EQ(crt.CursorMode(), 1) << "blinking underline";
  EXPECT_FALSE(crt.CommandEntered());
  EXPECT_FALSE(crt.IC);
  // The reset already completed with four parameters. The extra byte therefore changes no geometry
  // and only raises IC.
  crt.WriteParameter(0x10);  // a fifth parameter byte
  EXPECT_EQ(crt.ScreenWidth(), 78);
  EXPECT_EQ(crt.ScreenHeight(), 30);
  EXPECT_EQ(crt.SymbolHeight(), 10);
  EXPECT_EQ(crt.CursorMode(), 1);
  EXPECT_TRUE(crt.IC) << "a parameter without a command is improper";
}

TEST(Intel8275, CommandsAndStatusBits) {
  struct TCase {
    std::vector<uint8_t> Commands;  // each without parameters
    bool VE, IE, IC;
  };
  const TCase cases[] = {
      {{0x20}, true, true, false},        // start display
      {{0x20, 0x40}, false, true, false}, // stop display
      {{0xA0}, false, true, false},       // enable interrupt
      {{0xA0, 0xC0}, false, false, false},// disable interrupt
      {{0xE0}, false, false, false},      // preset counters
      {{0x80, 0x20}, true, true, true},   // load cursor left without its two parameters
      {{0x60, 0xE0}, false, false, true}, // read light pen left without its parameters
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TIntelChipsMachine m;
    for (uint8_t command : cases[i].Commands) m.Crt->WriteCommand(command);
    EXPECT_EQ(m.Crt->VE, cases[i].VE) << "case " << i;
    EXPECT_EQ(m.Crt->IE, cases[i].IE) << "case " << i;
    EXPECT_EQ(m.Crt->IC, cases[i].IC) << "case " << i;
    EXPECT_FALSE(m.Crt->CommandEntered()) << "case " << i;
  }
  TIntelChipsMachine m;
  Program(*m.Crt, {0x20});
  // Until the fourth parameter the reset has not run, so the display started by 0x20 keeps VE set.
  Program(*m.Crt, {0x00}, {0x4D, 0x1D, 0x99});
  EXPECT_TRUE(m.Crt->VE) << "a reset waits for its fourth parameter";
  m.Crt->WriteParameter(0x93);
  EXPECT_FALSE(m.Crt->VE);
  EXPECT_FALSE(m.Crt->IE);
}

TEST(Intel8275, LoadCursorCountsFromOne) {
  TIntelChipsMachine m;
  Program(*m.Crt, {0x80}, {0x00, 0x00});
  EXPECT_EQ(m.Crt->CursorX(), 1);
  EXPECT_EQ(m.Crt->CursorY(), 1);
  // Parameters are zero-based and the accessors one-based: column 5 and row 7 read back as 6 and
  // 8. Loading the cursor also makes it visible and restarts the blink counter at 0.
  Program(*m.Crt, {0x80}, {0x05, 0x07});
  EXPECT_EQ(m.Crt->CursorX(), 6);
  EXPECT_EQ(m.Crt->CursorY(), 8);
  EXPECT_TRUE(m.Crt->CursorVisible());
  EXPECT_EQ(m.Crt->CursorBlinkCounter(), 0);
}

// The screen of a Radio-86RK after its monitor started: the picture's cells,
// matched against the character generator, read back the text in memory.
TEST(Intel8275, TextScreenReadsBackThroughTheGlyphs) {
  TFontEnvironment font(FontPath());
  TIntelChipsMachine m;
  m.Crt->AttachDisplay(m.Display());
  ProgramLikeTheMonitor(*m.Crt);
  std::fill(m.Memory->Data() + ScreenStart, m.Memory->Data() + ScreenStart + 78 * 30, 0x20);
  const std::vector<uint8_t> banner = Koi7("РАДИО-86РК");
  std::copy(banner.begin(), banner.end(), m.Memory->Data() + ScreenStart);
  // Codes 0x80..0xFF fill row 2 (78 codes) and the first 50 cells of row 3; every one must draw
  // blank.
  for (int32_t i = 0; i < 128; ++i) m.Memory->SetByte(ScreenStart + 2 * 78 + i, static_cast<uint8_t>(0x80 + i));
  const uint8_t letter_r = banner[0];

  const TEmSurface& surface = *m.Display()->MainSurface();
  std::vector<bool> underline;  // the cursor cell's look, frame by frame
  for (int32_t frame = 1; frame <= 64; ++frame) {
    m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
    // 78 columns of 6 pixels give 468, and 30 rows of 8 lines give 240.
    ASSERT_EQ(surface.Width(), 468);
    ASSERT_EQ(surface.Height(), 240);
    const std::vector<uint8_t> cell = Cell(surface, 0, 0);
    // The cursor sits on cell (0,0), over the banner's first letter. Each frame it must look
    // either underlined or plain; any other picture fails at once.
    const bool under = cell == GlyphCell(*m.Crt, TIntel8275::UnderlineGlyphs, letter_r);
    ASSERT_TRUE(under || cell == GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, letter_r)) << "frame " << frame;
    underline.push_back(under);
    if (frame == 16) {
      EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РАДИО-86РК");
      EXPECT_EQ(ReadRow(*m.Crt, surface, 1, 78), "");
      for (int32_t column = 0; column < 78; ++column)
        EXPECT_EQ(Cell(surface, column, 2), std::vector<uint8_t>(48, 0)) << "code " << 0x80 + column << " is blank";
      for (int32_t column = 0; column < 128 - 78; ++column)
        EXPECT_EQ(Cell(surface, column, 3), std::vector<uint8_t>(48, 0)) << "code " << 0x80 + 78 + column;
      EXPECT_EQ(ReadRow(*m.Crt, surface, 29, 78), "");
    }
  }
  // 15 frames on after the cursor was loaded, then 16 off and 16 on by turns.
  for (int32_t frame = 1; frame <= 64; ++frame) {
    // Worked: frames 1..15 are on. Frames 16..31 give frame/16 = 1, which is odd, so off. Frames
    // 32..47 give 2, so on; frames 48..63 are off; frame 64 is on again.
    const bool on = frame < 16 || (frame / 16) % 2 == 0;
    EXPECT_EQ(underline[static_cast<size_t>(frame - 1)], on) << "frame " << frame;
  }
}

TEST(Intel8275, CursorFormats) {
  TFontEnvironment font(FontPath());
  struct TCase {
    uint8_t P3;
    TIntel8275::TGlyphSet Look;
    bool Blinks;
  };
  // P3 bit 4 selects underline instead of reverse, and bit 5 stops the blinking.
  const TCase cases[] = {
      {0x00, TIntel8275::ReverseGlyphs, true},
      {0x10, TIntel8275::UnderlineGlyphs, true},
      {0x20, TIntel8275::ReverseGlyphs, false},
      {0x30, TIntel8275::UnderlineGlyphs, false},
  };
  for (const TCase& c : cases) {
    TIntelChipsMachine m;
    m.Crt->AttachDisplay(m.Display());
    Program(*m.Crt, {0x00}, {0x4D, 0x1D, 0x99, c.P3});
    // Cursor parameters (2,1) are zero-based, so the cursor covers cell (2,1), which reads the
    // byte at ScreenStart + 78 + 2.
    Program(*m.Crt, {0x80}, {0x02, 0x01});
    m.Memory->SetByte(ScreenStart + 78 + 2, 0x41);
    int32_t shown = 0;
    for (int32_t frame = 0; frame < 32; ++frame) {
      m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
      const std::vector<uint8_t> cell = Cell(*m.Display()->MainSurface(), 2, 1);
      if (cell == GlyphCell(*m.Crt, c.Look, 0x41))
        ++shown;
      else
        ASSERT_EQ(cell, GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, 0x41)) << "P3 " << int(c.P3);
    }
    // A blinking cursor shows its look in 16 of the 32 frames; a steady one shows it in all 32.
    EXPECT_EQ(shown, c.Blinks ? 16 : 32) << "P3 " << int(c.P3);
  }
}

TEST(Intel8275, HiddenCursorStillBlinks) {
  TFontEnvironment font(FontPath());
  TIntelChipsMachine m;
  m.Crt->AttachDisplay(m.Display());
  ProgramLikeTheMonitor(*m.Crt);
  // With ShowCursor off the cell always draws plainly, yet each frame still advances the blink
  // counter. After 20 frames it stands at 4 with the cursor hidden, as after one 16-frame period.
  m.Crt->ShowCursor = false;
  m.Memory->SetByte(ScreenStart, 0x41);
  for (int32_t frame = 1; frame <= 20; ++frame) {
    m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
    EXPECT_EQ(Cell(*m.Display()->MainSurface(), 0, 0), GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, 0x41));
  }
  EXPECT_EQ(m.Crt->CursorBlinkCounter(), 4);
  EXPECT_FALSE(m.Crt->CursorVisible());
}

TEST(Intel8275, PictureSizeAndEmptyScreens) {
  TFontEnvironment font(FontPath());
  TIntelChipsMachine m;
  m.Crt->AttachDisplay(m.Display());
  const TEmSurface& surface = *m.Display()->MainSurface();
  // 99 gives 100 columns and 1 gives 2 rows, so 2 rows of 8 lines make the picture 16 high.
  Program(*m.Crt, {0x00}, {99, 1, 0x07, 0x00});  // 100 columns, 2 rows
  std::fill(m.Memory->Data(), m.Memory->Data() + 0x10000, 0x2A);
  // 1000 codes cover every drawn cell. The width stays at 80 columns (480 pixels), so column 79 of
  // row 1 is the last cell drawn.
  m.Crt->RenderText(*m.Memory, 6, 1000, 0, 8);
  EXPECT_EQ(surface.Width(), 480) << "at most 80 columns";
  EXPECT_EQ(surface.Height(), 16);
  EXPECT_EQ(Cell(surface, 79, 1), GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, 0x2A));

  // 81 codes fill row 0's 80 cells and only the first cell of row 1.
  m.Crt->RenderText(*m.Memory, 6, 81, 0, 8);  // the cells past the count stay dark
  EXPECT_EQ(Cell(surface, 0, 1), GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, 0x2A));
  EXPECT_EQ(Cell(surface, 1, 1), std::vector<uint8_t>(48, 0));

  m.Memory->SetByte(0x8F, 0x2B);
  // Worked: cell (79,1) is code 159, read at 0xFFF0 + 159 = 0x1008F, which wraps to 0x8F.
  m.Crt->RenderText(*m.Memory, 6, 160, 0xFFF0, 8);  // reads wrap at the end of memory
  EXPECT_EQ(Cell(surface, 79, 1), GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, 0x2B));

  const int32_t counter = m.Crt->CursorBlinkCounter();
  // A count of 0 draws no cell, clears the whole surface, and leaves the blink counter where it
  // was.
  m.Crt->RenderText(*m.Memory, 6, 0, 0, 8);
  EXPECT_EQ(std::count(surface.Buffer(), surface.Buffer() + surface.Size(), 0), surface.Size()) << "cleared";
  EXPECT_EQ(m.Crt->CursorBlinkCounter(), counter) << "no blink step without characters";
}

TEST(Intel8275, MissingFontLeavesEveryGlyphBlank) {
  TFontEnvironment font("/nonexistent/sgr.bin");
  TIntelChipsMachine m;
  m.Crt->AttachDisplay(m.Display());
  // The environment reports FONT as present but copies nothing, so all 256 codes of the normal set
  // must be blank.
  for (int32_t code = 0; code < 256; ++code)
    ASSERT_EQ(GlyphCell(*m.Crt, TIntel8275::NormalGlyphs, code), std::vector<uint8_t>(48, 0)) << code;
}

TEST(Intel8275, StateRoundTrip) {
  for (bool binary : {false, true}) {
    TIntelChipsMachine m;
    ProgramLikeTheMonitor(*m.Crt);
    // The cursor load runs first; the later SetCursor(12, 3) sets the values checked after the
    // reload.
    Program(*m.Crt, {0x80}, {0x11, 0x05});
    // This reset has only its first parameter, 0x4F, so the save captures a command waiting for
    // three more bytes.
    Program(*m.Crt, {0x00}, {0x4F});  // a reset waiting for three more parameters
    m.Crt->ShowCursor = false;
    m.Crt->SetCursor(12, 3);
    m.Crt->AttachDisplay(m.Display());
    for (int32_t i = 0; i < 20; ++i) m.Crt->RenderText(*m.Memory, 6, 78 * 30, 0, 8);
    TIntelChipsMachine fresh;
    LoadDevice(*fresh.Crt, SaveDevice(*m.Crt, binary));
    const TIntel8275& a = *m.Crt;
    const TIntel8275& b = *fresh.Crt;
    // Saving the reloaded controller gives the same data, so every saved field survived the trip.
    EXPECT_EQ(SaveDevice(*fresh.Crt, binary), SaveDevice(*m.Crt, binary));
    EXPECT_EQ(b.ScreenWidth(), 78);
    EXPECT_EQ(b.CursorX(), 12);
    EXPECT_EQ(b.CursorBlinkCounter(), a.CursorBlinkCounter());
    EXPECT_EQ(b.CursorVisible(), a.CursorVisible());
    EXPECT_FALSE(b.ShowCursor);
    EXPECT_TRUE(b.CommandEntered());
    // The three bytes finish the saved reset: 0x4F gives 80 columns and P3 0x33 gives cursor mode
    // 3.
    for (uint8_t p : {0x1D, 0x99, 0x33}) fresh.Crt->WriteParameter(p);
    EXPECT_EQ(b.ScreenWidth(), 80) << "the loaded reset completes with the loaded first parameter";
    EXPECT_EQ(b.CursorMode(), 3);
  }
  TIntelChipsMachine m;
  EXPECT_EQ(SavedKeys(*m.Crt),
            (std::vector<std::string>{"FO", "DU", "VE", "IC", "LP", "IR", "IE", "Command", "CommandEntered", "P0", "P1",
                                      "P2", "P3", "PIndex", "ScreenWidth", "ScreenHeight", "SymbolHeight",
                                      "CursorMode", "CursorX", "CursorY", "CursorVisible", "CursorBlinkCounter",
                                      "ShowCursor"}));
}

TEST(Intel8275, DamagedStateIsBroughtIntoRange) {
  TIntelChipsMachine m;
  LoadDeviceText(*m.Crt,
                 "ScreenWidth = 0\r\nScreenHeight = 200\r\nSymbolHeight = 99\r\nCursorMode = 255\r\nPIndex = 77\r\n"
                 "CommandEntered = 1\r\nCommand = 128\r\n");
  // Worked: width 0 is raised to 1, height 200 lowered to 64, symbol height 99 lowered to 16, and
  // cursor mode 255 brought down to 3.
  EXPECT_EQ(m.Crt->ScreenWidth(), 1);
  EXPECT_EQ(m.Crt->ScreenHeight(), 64);
  EXPECT_EQ(m.Crt->SymbolHeight(), 16);
  EXPECT_EQ(m.Crt->CursorMode(), 3);
  EXPECT_EQ(m.Crt->ParameterCount(), 4);
  m.Crt->WriteParameter(1);  // the pending load cursor completes instead of waiting forever
  EXPECT_FALSE(m.Crt->CommandEntered());
  LoadDeviceText(*m.Crt, "ScreenWidth = 300\r\n");
  // 300 & 0xFF = 44 already lies within 1..128, so it is kept as 44.
  EXPECT_EQ(m.Crt->ScreenWidth(), 300 & 0xFF) << "bytes are masked to 8 bits, then kept in 1..128";
}

// Cells that show what they showed are not drawn again; a changed code, a
// picture the machine cleared, and a new font are drawn in full.
TEST(Intel8275, UnchangedCellsKeepTheirPixelsAndChangesShow) {
  TFontEnvironment font(FontPath());
  TIntelChipsMachine m;
  m.Crt->AttachDisplay(m.Display());
  ProgramLikeTheMonitor(*m.Crt);
  m.Crt->ShowCursor = false;
  std::fill(m.Memory->Data() + ScreenStart, m.Memory->Data() + ScreenStart + 78 * 30, 0x20);
  const std::vector<uint8_t> banner = Koi7("РАДИО");
  std::copy(banner.begin(), banner.end(), m.Memory->Data() + ScreenStart);
  TEmSurface& surface = *m.Display()->MainSurface();
  m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
  ASSERT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РАДИО");
  m.Memory->SetByte(ScreenStart + 1, Koi7("Е")[0]);
  m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
  EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РЕДИО");
  // Fewer codes: the cells past the count go dark, and come back.
  m.Crt->RenderText(*m.Memory, 6, 2, ScreenStart, 8);
  EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РЕ");
  m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
  EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РЕДИО");
  // The machine blanks the picture itself.
  surface.Clear();
  // The surface was cleared behind the controller's back. ForgetPicture makes the next frame draw
  // every cell; without it the unchanged cells would be skipped and the row would read blank.
  m.Crt->ForgetPicture();
  m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
  EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 78), "РЕДИО");
  // Another geometry redraws everything in the new layout.
  Program(*m.Crt, {0x00}, {0x27, 0x1D, 0x99, 0x93});  // 40 columns
  m.Crt->RenderText(*m.Memory, 6, 78 * 30, ScreenStart, 8);
  EXPECT_EQ(surface.Width(), 240);
  EXPECT_EQ(ReadRow(*m.Crt, surface, 0, 40), "РЕДИО");
}
