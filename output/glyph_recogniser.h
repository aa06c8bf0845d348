#pragma once
// Reads text back from a bitmap screen. Each character cell is matched
// against the machine's own font, the glyph bitmaps of the firmware or
// character generator the machine loaded, so a boot or an answer can be
// checked by what the screen says rather than by a picture.
//
// A machine says where its font and its cells are; the recogniser does the
// rest:
//
//   TGlyphRecogniser font(8, 8);                 // cell width and height
//   font.AddGlyphs(rom_font, table);             // glyph i reads as table[i]
//   // Cells from video memory, row bytes with 1 = ink (bit 7 leftmost):
//   lines = font.ReadCells(32, 24, [&](int32_t column, int32_t row, uint8_t* rows) {
//     for (int32_t y = 0; y < 8; ++y) rows[y] = video[...];
//   });
//   // Or cells from the drawn picture, paper and ink found per cell:
//   lines = font.ReadSurface(*Display()->MainSurface(), {.Columns = 64, .Rows = 25});
//
// Reading video memory is exact and does not depend on colours or on when
// the picture was drawn: the way for one bit per pixel. The surface suits
// pictures whose colours come from several planes or whose pixels are
// doubled (PixelWidth 2). Video bytes whose leftmost pixel is bit 0 are
// reversed in the callback; a character generator that stores its glyphs
// further apart than their height gives AddGlyphs its stride.
//
// Matching rules, the same for both ways in:
// - a cell of one colour (all paper, or all ink) is blank and reads " ";
// - a cell equal to a glyph reads as that glyph's text; failing that, a cell
//   equal to a glyph with ink and paper exchanged (inverse video) reads the
//   same;
// - where glyphs look alike (Latin and Cyrillic "A", "o", "p"), the letters
//   of the same word that can be told apart decide the script; without such
//   letters the glyph added first wins;
// - any other cell reads "?" (a shifted, clipped or unknown picture).
// From a surface the paper of a cell is its most frequent colour (the first
// one met on a tie) and every other colour is ink, so bright, flashing or
// exchanged colours do not matter. Lines are UTF-8, one per cell row, with
// trailing blanks trimmed.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TEmSurface;

// The text of each glyph of a font by glyph index, UTF-8; "" for a glyph
// that has no text (it is not matched, its cells read "?").
using TGlyphTable = std::vector<std::string>;

// A table for `count` glyphs whose index i is the character code first_code
// + i: printable ASCII (32-126) as itself, other codes "". Machines patch the
// entries where their character set differs.
TGlyphTable AsciiGlyphTable(int32_t first_code, int32_t count);

// Where the cells lie on a surface.
struct TCellGrid {
  int32_t Left = 0, Top = 0;                // picture position of cell (0, 0)
  int32_t Columns = 0, Rows = 0;            // 0: as many as fit the picture
  int32_t PixelWidth = 1, PixelHeight = 1;  // picture pixels per font pixel
};

class TGlyphRecogniser {
 public:
  static constexpr int32_t MaxWidth = 8, MaxHeight = 16;

  // Fills a cell's row bytes: rows[0..height-1], bit 7 the leftmost pixel,
  // 1 = ink. Bits beyond the cell width are ignored.
  using TCellRows = std::function<void(int32_t column, int32_t row, uint8_t* rows)>;

  // Cells of width 1..8 pixels and height 1..16 rows (clamped into range).
  explicit TGlyphRecogniser(int32_t cell_width = 8, int32_t cell_height = 8);

  int32_t CellWidth() const { return Width; }
  int32_t CellHeight() const { return Height; }

  // Glyph i of the table is read from bitmaps at i x stride (stride 0: the
  // cell height, glyphs stored one after another). Glyphs that do not fit
  // in the bytes given, blank or full glyphs and glyphs without text are
  // left out.
  void AddGlyphs(std::span<const uint8_t> bitmaps, const TGlyphTable& texts, int32_t stride = 0);
  void AddGlyph(const uint8_t* rows, std::string_view text);
  int32_t GlyphCount() const { return static_cast<int32_t>(Glyphs.size()); }

  // The text of one cell given by its row bytes (the first of look-alikes).
  std::string_view Match(const uint8_t* rows) const;
  // The text of the cell whose top-left picture pixel is (x, y); the cell
  // must lie inside the picture.
  std::string_view MatchSurfaceCell(const TEmSurface& surface, int32_t x, int32_t y, int32_t pixel_width = 1,
                                    int32_t pixel_height = 1) const;

  // A grid of columns x rows cells read through the callback.
  std::vector<std::string> ReadCells(int32_t columns, int32_t rows, const TCellRows& cell_rows) const;
  // A grid of cells of a drawn picture (8-bit indices or 32-bit colours);
  // cells that would reach past the picture are left out.
  std::vector<std::string> ReadSurface(const TEmSurface& surface, const TCellGrid& grid) const;

 private:
  // What a cell reads: its text and, for a known glyph, the texts of every
  // glyph that looks the same, in the order added.
  struct TReading {
    std::string_view Text;
    const std::vector<std::string>* LookAlikes = nullptr;
  };
  // The cell's rows, masked to the cell width, packed eight to a word.
  struct TKey {
    uint64_t Low = 0, High = 0;
    bool operator==(const TKey&) const = default;
  };
  struct TKeyHash {
    size_t operator()(const TKey& key) const { return static_cast<size_t>(key.Low * 0x9E3779B97F4A7C15u ^ key.High); }
  };
  TKey Key(const uint8_t* rows, bool inverse) const;
  TReading Read(const uint8_t* rows) const;
  TReading ReadSurfaceCell(const TEmSurface& surface, int32_t x, int32_t y, int32_t pixel_width,
                           int32_t pixel_height) const;
  // One screen line from its cells' readings, look-alikes settled word by word.
  static std::string ComposeLine(const std::vector<TReading>& cells);

  int32_t Width, Height;
  uint8_t RowMask;
  std::unordered_map<TKey, std::vector<std::string>, TKeyHash> Glyphs;
};

// Lines with their trailing blanks removed (a helper for machines that
// decode text modes themselves).
void TrimScreenLines(std::vector<std::string>& lines);
