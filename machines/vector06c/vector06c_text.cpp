// The screen read back as text. The Vector-06C has no text mode: what it
// shows is read from the drawn picture with the font of the firmware or
// program that drew it, found where that firmware keeps it:
// - BASIC 2.5 (loaded from the 32 KB ROM) prints with a 5 x 7 font of 96
//   characters at 39C0h, one byte per glyph column, in cells of 6 x 10
//   pixels, 42 to a line, starting at picture column 2;
// - the boot loaders draw their title "ВЕКТОР-06Ц" from a packed bitmap of
//   proportional letters; those letters are its font, read one glyph
//   between blank columns at a time.
// Each font is used only when its bytes are exactly those of that firmware.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "machines/vector06c/vector06c.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/glyph_recogniser.h"

namespace {

uint32_t Fnv1a(const uint8_t* bytes, size_t count) {
  uint32_t hash = 0x811C9DC5u;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 0x01000193u;
  return hash;
}

// BASIC 2.5's font in RAM: characters 20h..7Fh, five column bytes each, bit
// 1 the top row and bit 7 the bottom one; 60h..7Eh are the Cyrillic
// capitals of KOI-7.
constexpr uint16_t BasicFontAddress = 0x39C0;
constexpr int32_t BasicGlyphs = 96;
constexpr uint32_t BasicFontHash = 0x14050763u;
// A cell: the glyph's seven rows, a blank one, the cursor's row, a blank one.
constexpr int32_t BasicCellWidth = 6, BasicCellHeight = 10, BasicCursorRow = 8;
constexpr int32_t BasicColumns = 42, BasicRows = 25, BasicLeftPixel = 2, BasicTopLine = 3;

TGlyphTable BasicTable() {
  static const char* const Cyrillic[32] = {"Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й",
                                           "К", "Л", "М", "Н", "О", "П", "Я", "Р", "С", "Т", "У",
                                           "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч", ""};
  TGlyphTable table = AsciiGlyphTable(0x20, BasicGlyphs);
  for (int32_t i = 0; i < 32; ++i) table[static_cast<size_t>(0x40 + i)] = Cyrillic[i];
  return table;
}

// The boot loaders' title: byte columns of eight rows, each column stored
// from its bottom row up, at a different place in each loader; loader 2.4
// adds its version.
constexpr int32_t LogoHeight = 8;
struct TLogo {
  int32_t Offset, Columns;
  uint32_t Hash;
  int32_t Letters;
};
constexpr TLogo Logos[] = {
    {0x062A, 7, 0xF8CFBC35u, 10},  // the 2 KB loader
    {0x064D, 7, 0xF8CFBC35u, 10},  // the 32 KB ROM with BASIC
    {0x06CA, 9, 0x01153003u, 13},  // loader 2.4
};
const char* const LogoLetters[] = {"В", "Е", "К", "Т", "О", "Р", "-", "0", "6", "Ц", ".", "2", "3"};

// The logo bitmap's letters as glyphs of a proportional font, each moved to
// the left edge of its cell.
TGlyphRecogniser LogoFont(const uint8_t* logo, const TLogo& layout) {
  TGlyphRecogniser font(8, LogoHeight);
  auto ink = [logo](int32_t x, int32_t y) {
    return (logo[(x / 8) * LogoHeight + (LogoHeight - 1 - y)] >> (7 - x % 8) & 1) != 0;
  };
  const int32_t width = layout.Columns * 8;
  int32_t letter = 0;
  for (int32_t x = 0; x < width && letter < layout.Letters;) {
    auto inked = [&](int32_t column) {
      for (int32_t y = 0; y < LogoHeight; ++y)
        if (ink(column, y)) return true;
      return false;
    };
    if (!inked(x)) {
      ++x;
      continue;
    }
    uint8_t rows[LogoHeight] = {};
    for (int32_t first = x; x < width && inked(x); ++x)
      for (int32_t y = 0; y < LogoHeight; ++y)
        if (ink(x, y) && x - first < 8) rows[y] |= static_cast<uint8_t>(0x80 >> (x - first));
    font.AddGlyph(rows, LogoLetters[letter++]);
  }
  return font;
}

// Proportional text anywhere on the picture: every band of glyph-height
// rows is read; a band showing a letter or digit of the font is a line.
std::vector<std::string> ReadProportional(const TGlyphRecogniser& font, const TEmSurface& surface, int32_t left,
                                          int32_t top, int32_t width, int32_t height, int32_t pixel_width) {
  // The paper is the picture's most frequent colour; every other one is ink.
  std::array<int32_t, 256> counts{};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) ++counts[surface.GetPixel(left + x * pixel_width, top + y) & 0xFF];
  const uint32_t paper = static_cast<uint32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  std::vector<std::string> lines;
  for (int32_t y0 = 0; y0 + font.CellHeight() <= height; ++y0) {
    const std::string line = font.ReadProportionalLine(width, [&](int32_t x, int32_t y) {
      return (surface.GetPixel(left + x * pixel_width, top + y0 + y) & 0xFF) != paper;
    });
    if (std::any_of(line.begin(), line.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80);
        }))
      lines.push_back(line);
  }
  return lines;
}

bool AllBlank(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (!line.empty()) return false;
  return true;
}

}  // namespace

TGlyphRecogniser TVector06C::ScreenFont() const {
  TGlyphRecogniser font(BasicCellWidth, BasicCellHeight);
  const uint8_t* bytes = Ram->Data() + BasicFontAddress;
  if (Fnv1a(bytes, BasicGlyphs * 5) != BasicFontHash) return font;
  const TGlyphTable table = BasicTable();
  for (int32_t g = 0; g < BasicGlyphs; ++g) {
    uint8_t rows[BasicCellHeight] = {};
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 5; ++x)
        if (bytes[g * 5 + x] >> (y + 1) & 1) rows[y] |= static_cast<uint8_t>(0x80 >> x);
    font.AddGlyph(rows, table[static_cast<size_t>(g)]);
  }
  // The cursor: a bar under an empty cell.
  uint8_t cursor[BasicCellHeight] = {};
  cursor[BasicCursorRow] = 0xF8;
  font.AddGlyph(cursor, "_");
  return font;
}

std::vector<std::string> TVector06C::ScreenText() {
  const TEmSurface& surface = *Display()->MainSurface();
  if (surface.Width() < SurfaceWidth || surface.Height() < SurfaceHeight) return {};
  // The picture starts 64 pixels in and 16 lines down; a 256-mode pixel is
  // two pixels of the surface.
  const int32_t pixel_width = Mode512 ? 1 : 2;
  constexpr int32_t Left = 64, Top = FirstPictureLine - FirstShownLine;

  std::vector<std::string> lines;
  const TGlyphRecogniser basic = ScreenFont();
  if (basic.GlyphCount() > 0) {
    lines = basic.ReadSurface(surface, {.Left = Left + BasicLeftPixel * pixel_width,
                                        .Top = Top + BasicTopLine,
                                        .Columns = BasicColumns,
                                        .Rows = BasicRows,
                                        .PixelWidth = pixel_width,
                                        .PixelHeight = 1});
    if (!AllBlank(lines)) return lines;
  }
  for (const TLogo& layout : Logos) {
    const uint8_t* logo = Rom->Data() + layout.Offset;
    if (Fnv1a(logo, static_cast<size_t>(layout.Columns * LogoHeight)) != layout.Hash) continue;
    return ReadProportional(LogoFont(logo, layout), surface, Left, Top, 512 / pixel_width, PictureLines, pixel_width);
  }
  return lines;
}
