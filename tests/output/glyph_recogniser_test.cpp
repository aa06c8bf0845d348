#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "framework/stream.h"
#include "output/em_surface.h"
#include "output/glyph_recogniser.h"
#include "tests/support/test_paths.h"

namespace {

// The 48 BASIC ROM's character set (codes 32-127 at 3D00h); 127 is the
// copyright sign, 60h the pound sign.
TGlyphRecogniser SpectrumFont(std::vector<uint8_t>& rom) {
  rom = ReadWholeFile(RomFolder() + "/zx/48.rom");
  TGlyphTable table = AsciiGlyphTable(32, 96);
  table[0x60 - 32] = "\xC2\xA3";
  table[0x7F - 32] = "\xC2\xA9";
  TGlyphRecogniser font(8, 8);
  if (rom.size() == 0x4000) font.AddGlyphs(std::span<const uint8_t>(rom).subspan(0x3D00), table);
  return font;
}

std::array<uint8_t, 8> Glyph(const std::vector<uint8_t>& rom, char32_t code) {
  std::array<uint8_t, 8> rows{};
  for (size_t y = 0; y < 8; ++y) rows[y] = rom[0x3D00 + (code - 32) * 8 + y];
  return rows;
}

}  // namespace

// Cells drawn as a Spectrum draws them, from pixel bits and an attribute
// byte, read back from the picture.
TEST(GlyphRecogniser, ReadsCellsOfAPicture) {
  std::vector<uint8_t> rom;
  const TGlyphRecogniser font = SpectrumFont(rom);
  ASSERT_EQ(rom.size(), 0x4000u);
  EXPECT_EQ(font.GlyphCount(), 95) << "every glyph but the blank one";
  enum TChange { AsIs, Inverse, ShiftedRight, ShiftedDown, Empty, Full };
  struct TCase {
    const char* Name;
    char32_t Code;
    TChange Change;
    uint8_t Attribute;  // ink bits 0-2, paper bits 3-5, bright bit 6, flash bit 7
    bool FlashPhase;    // flashing cells show ink and paper exchanged
    const char* Text;
  } cases[] = {
      {"black on white", 'A', AsIs, 0x38, false, "A"},
      {"inverse video", 'A', Inverse, 0x38, false, "A"},
      {"bright", 'g', AsIs, 0x4A, false, "g"},
      {"bright inverse", 'g', Inverse, 0x4A, false, "g"},
      {"flash, first phase", 'Q', AsIs, 0xB9, false, "Q"},
      {"flash, exchanged", 'Q', AsIs, 0xB9, true, "Q"},
      {"copyright sign", 0x7F, AsIs, 0x38, false, "\xC2\xA9"},
      {"pound sign", 0x60, AsIs, 0x07, false, "\xC2\xA3"},
      {"one pixel right", 'A', ShiftedRight, 0x38, false, "?"},
      {"one pixel down", 'A', ShiftedDown, 0x38, false, "?"},
      {"empty cell", ' ', Empty, 0x78, false, " "},
      {"all ink", ' ', Full, 0x38, false, " "},
      {"ink like paper", 'A', AsIs, 0x3F, false, " "},
  };
  TEmSurface picture;
  picture.SetSize(8 * static_cast<int32_t>(std::size(cases)), 8, 8);
  std::string expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    std::array<uint8_t, 8> rows = Glyph(rom, c.Code);
    for (size_t y = 0; y < 8; ++y) {
      switch (c.Change) {
        case AsIs: break;
        case Inverse: rows[y] = static_cast<uint8_t>(~rows[y]); break;
        case ShiftedRight: rows[y] = static_cast<uint8_t>(rows[y] >> 1); break;
        case ShiftedDown: rows[y] = y == 0 ? 0 : Glyph(rom, c.Code)[y - 1]; break;
        case Empty: rows[y] = 0; break;
        case Full: rows[y] = 0xFF; break;
      }
    }
    const uint8_t bright = (c.Attribute & 0x40) >> 3;
    uint8_t ink = (c.Attribute & 7) | bright, paper = ((c.Attribute >> 3) & 7) | bright;
    if (c.FlashPhase && (c.Attribute & 0x80)) std::swap(ink, paper);
    const auto x = static_cast<int32_t>(i * 8);
    for (int32_t y = 0; y < 8; ++y) picture.PutPixels8(x, y, ink, paper, rows[static_cast<size_t>(y)]);
    EXPECT_EQ(font.MatchSurfaceCell(picture, x, 0), c.Text) << c.Name;
    EXPECT_EQ(font.Match(rows.data()), c.Attribute == 0x3F ? std::string_view("A") : std::string_view(c.Text))
        << c.Name << ", from the pixel bits";
    expected += c.Text;
  }
  expected.erase(expected.find_last_not_of(' ') + 1);
  EXPECT_EQ(font.ReadSurface(picture, {}), std::vector<std::string>{expected});
}

// Cells from row bytes: narrow fonts ignore the bits past their width, a
// grid keeps its empty rows, and trailing blanks go.
TEST(GlyphRecogniser, ReadsCellsThroughTheCallback) {
  TGlyphRecogniser font(6, 3);
  const uint8_t glyphs[] = {0x78, 0x84, 0xFC,   // glyph 0: "Д"
                            0x84, 0x48, 0x30};  // glyph 1: "V"
  font.AddGlyphs(glyphs, {"\xD0\x94", "V"});
  const std::vector<std::vector<uint8_t>> cells = {
      {0x7B, 0x87, 0xFF},  // glyph 0 with the two bits past the width set
      {0x00, 0x00, 0x00},  // blank
      {0x7B, 0xB7, 0xCF},  // glyph 1 inverted within the width
      {0x42, 0x24, 0x18},  // glyph 1 a pixel to the right
  };
  const auto lines = font.ReadCells(4, 3, [&](int32_t column, int32_t row, uint8_t* rows) {
    const std::vector<uint8_t>& cell = row == 1 ? cells[static_cast<size_t>(column)] : cells[1];
    for (size_t y = 0; y < 3; ++y) rows[y] = cell[y];
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"", "\xD0\x94 V?", ""}));
}

// Wide pixels, a grid that starts inside the picture, and cells past the
// picture's edge left out.
TEST(GlyphRecogniser, ReadsScaledCellsInsideThePicture) {
  TGlyphRecogniser font(8, 2);
  const uint8_t glyph[] = {0xF0, 0x81};
  font.AddGlyph(glyph, "x");
  TEmSurface picture;
  picture.SetSize(4 + 16 * 2 + 10, 6, 8);
  for (int32_t column = 0; column < 2; ++column)
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 16; ++x)
        picture.SetPixel(4 + column * 16 + x, 2 + y, (glyph[y] & (0x80 >> (x / 2))) ? 3 : 1);
  const TCellGrid grid{.Left = 4, .Top = 2, .PixelWidth = 2};
  EXPECT_EQ(font.ReadSurface(picture, grid), (std::vector<std::string>{"xx", ""}));
  EXPECT_TRUE(font.ReadSurface(picture, {.Left = 64}).empty());
}

// Latin and Cyrillic letters drawn alike read in the script of the letters
// around them that differ; a word of look-alikes alone keeps the first.
TEST(GlyphRecogniser, SettlesLookAlikesByTheWord) {
  TGlyphRecogniser font(8, 1);
  const uint8_t a = 0x3C, be = 0x7E, ar = 0x42, dot = 0x18;
  font.AddGlyph(&a, "A");
  font.AddGlyph(&a, "\xD0\x90");  // Cyrillic A
  font.AddGlyph(&be, "\xD0\x91");
  font.AddGlyph(&ar, "R");
  font.AddGlyph(&dot, ".");
  const std::vector<uint8_t> cells = {a, be, dot, a, 0, ar, a, 0, a, a, 0, a, dot, ar, be};
  const auto lines = font.ReadCells(static_cast<int32_t>(cells.size()), 1, [&](int32_t column, int32_t, uint8_t* rows) {
    rows[0] = cells[static_cast<size_t>(column)];
  });
  EXPECT_EQ(lines, std::vector<std::string>{"\xD0\x90\xD0\x91.\xD0\x90 RA AA A.R\xD0\x91"})
      << "a tie of scripts keeps the first";
}
