/*
 * Keeps a table from packed glyph bitmaps to their texts and reads screen cells against it, one
 * text line per row of cells. AddGlyphs and AddGlyph fill Glyphs, whose key is the cell's rows
 * masked to the cell width, and each entry lists every text drawn with that same bitmap. ReadCells
 * takes row bytes from a callback, while ReadSurface samples a picture through ReadSurfaceCell,
 * which first finds the cell's paper colour. Both hand each cell to Read, then pass the row's
 * readings to ComposeLine, which picks between look-alike letters by the script of the rest of the
 * word. Readings point into Glyphs, so each line is composed within the same call, while the table
 * is unchanged.
 */
#include "output/glyph_recogniser.h"

#include <algorithm>
#include <array>

#include "output/em_surface.h"

namespace {

// Blank is the reading of a one-colour cell and also the word break in ComposeLine. Unknown is the
// reading of a cell that matches no glyph in either colouring.
constexpr std::string_view Blank = " ", Unknown = "?";

// The script of a letter, for settling look-alike glyphs; None for digits,
// signs and pictures.
enum class TScript { None, Latin, Greek, Cyrillic };

// Decodes only ASCII and two-byte UTF-8 sequences, whose lead byte is 110xxxxx; longer sequences
// give None. For example, the bytes D0 96 give (0x10 << 6) | 0x16 = 0x416, which is Cyrillic.
TScript ScriptOf(std::string_view text) {
  if (text.empty()) return TScript::None;
  const auto first = static_cast<uint8_t>(text[0]);
  // OR-ing 0x20 folds upper case onto lower case, so one range test covers both: 'A' (0x41)
  // becomes 0x61, which is 'a'.
  if (first < 0x80) return ((first | 0x20) >= 'a' && (first | 0x20) <= 'z') ? TScript::Latin : TScript::None;
  if ((first & 0xE0) != 0xC0 || text.size() < 2) return TScript::None;
  const uint32_t code = (first & 0x1Fu) << 6 | (static_cast<uint8_t>(text[1]) & 0x3Fu);
  // The multiplication and division signs lie inside the Latin-1 letter range, so they are
  // excluded by hand.
  if (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) return TScript::Latin;
  if (code >= 0x370 && code <= 0x3FF) return TScript::Greek;
  if (code >= 0x400 && code <= 0x52F) return TScript::Cyrillic;
  return TScript::None;
}

}  // namespace

// A count of 0 or less gives an empty table. For example, first_code 0 and count 128 fill entries
// 32 to 126 and leave the rest "", which AddGlyph skips.
TGlyphTable AsciiGlyphTable(int32_t first_code, int32_t count) {
  TGlyphTable table(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t code = first_code + i;
    if (code >= 32 && code < 127) table[static_cast<size_t>(i)] = std::string(1, static_cast<char>(code));
  }
  return table;
}

// RowMask keeps the top Width bits of a row byte. Width 6 gives 0xFF00 >> 6 = 0x3FC, which becomes
// 0xFC as a byte; width 8 gives 0xFF.
TGlyphRecogniser::TGlyphRecogniser(int32_t cell_width, int32_t cell_height)
    : Width(std::clamp(cell_width, 1, MaxWidth)),
      Height(std::clamp(cell_height, 1, MaxHeight)),
      RowMask(static_cast<uint8_t>(0xFF00 >> Width)) {}

// Rows 0 to 7 go into Low and rows 8 to 15 into High, with row y in byte y & 7. Inversion happens
// before masking, so bits beyond the width stay 0 either way, and an inverse-video cell produces
// exactly the key its glyph was stored under.
TGlyphRecogniser::TKey TGlyphRecogniser::Key(const uint8_t* rows, bool inverse) const {
  TKey key;
  const uint8_t flip = inverse ? 0xFF : 0x00;
  for (int32_t y = 0; y < Height; ++y) {
    const uint64_t row = static_cast<uint8_t>((rows[y] ^ flip) & RowMask);
    (y < 8 ? key.Low : key.High) |= row << (8 * (y & 7));
  }
  return key;
}

void TGlyphRecogniser::AddGlyph(const uint8_t* rows, std::string_view text) {
  if (text.empty()) return;
  // One colour is a blank cell whatever the font says; such glyphs would
  // only make an empty cell read as something else.
  uint8_t any = 0, all = RowMask;
  for (int32_t y = 0; y < Height; ++y) {
    any |= rows[y] & RowMask;
    // Unmasked here; the mask is applied in the test below, so bits beyond the width cannot make a
    // row look empty or full.
    all &= rows[y];
  }
  if (any == 0 || (all & RowMask) == RowMask) return;
  // operator[] creates the entry on first use. Different texts with one bitmap pile up in the
  // order added, and the first of them is the default reading.
  std::vector<std::string>& texts = Glyphs[Key(rows, false)];
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.emplace_back(text);
}

void TGlyphRecogniser::AddGlyphs(std::span<const uint8_t> bitmaps, const TGlyphTable& texts, int32_t stride) {
  // For example, stride 16 with height 8 reads glyph i from byte 16 i; the loop stops at the first
  // glyph whose Height bytes would run past the span.
  const size_t step = static_cast<size_t>(stride > 0 ? stride : Height);
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t start = i * step;
    if (start + static_cast<size_t>(Height) > bitmaps.size()) break;
    AddGlyph(bitmaps.data() + start, texts[i]);
  }
}

TGlyphRecogniser::TReading TGlyphRecogniser::Read(const uint8_t* rows) const {
  uint8_t any = 0, all = RowMask;
  for (int32_t y = 0; y < Height; ++y) {
    any |= rows[y] & RowMask;
    all &= rows[y];
  }
  // The blank test comes first. An all-ink cell inverts to key 0, and no glyph has that key
  // because AddGlyph drops blank glyphs.
  if (any == 0 || (all & RowMask) == RowMask) return {Blank};
  // The normal colouring is tried first, so a bitmap that is itself a glyph never reads as the
  // inverse of another glyph.
  for (bool inverse : {false, true}) {
    auto found = Glyphs.find(Key(rows, inverse));
    if (found != Glyphs.end()) return {found->second.front(), &found->second};
  }
  return {Unknown};
}

std::string_view TGlyphRecogniser::Match(const uint8_t* rows) const { return Read(rows).Text; }

TGlyphRecogniser::TReading TGlyphRecogniser::ReadSurfaceCell(const TEmSurface& surface, int32_t x, int32_t y,
                                                             int32_t pixel_width, int32_t pixel_height) const {
  pixel_width = std::max(pixel_width, 1);
  pixel_height = std::max(pixel_height, 1);
  // Count the cell's colours; the most frequent is the paper.
  struct TCount {
    uint32_t Colour;
    int32_t Pixels;
  };
  // A cell holds at most Width x Height distinct colours, and the array is sized for the largest
  // cell.
  std::array<TCount, MaxWidth * MaxHeight> counts{};
  size_t distinct = 0;
  // Each font pixel is taken from the top-left picture pixel of its pixel_width x pixel_height
  // block.
  for (int32_t row = 0; row < Height; ++row)
    for (int32_t column = 0; column < Width; ++column) {
      const uint32_t colour = surface.GetPixel(x + column * pixel_width, y + row * pixel_height);
      size_t i = 0;
      while (i < distinct && counts[i].Colour != colour) ++i;
      if (i == distinct) counts[distinct++] = {colour, 0};
      ++counts[i].Pixels;
    }
  uint32_t paper = counts[0].Colour;
  int32_t most = 0;
  for (size_t i = 0; i < distinct; ++i)
    if (counts[i].Pixels > most) {
      most = counts[i].Pixels;
      paper = counts[i].Colour;
    }
  std::array<uint8_t, MaxHeight> rows{};
  // Every colour other than the paper becomes ink, with bit 0x80 >> column, so bit 7 is column 0,
  // as Read expects.
  for (int32_t row = 0; row < Height; ++row)
    for (int32_t column = 0; column < Width; ++column)
      if (surface.GetPixel(x + column * pixel_width, y + row * pixel_height) != paper)
        rows[static_cast<size_t>(row)] |= static_cast<uint8_t>(0x80 >> column);
  return Read(rows.data());
}

std::string_view TGlyphRecogniser::MatchSurfaceCell(const TEmSurface& surface, int32_t x, int32_t y,
                                                    int32_t pixel_width, int32_t pixel_height) const {
  return ReadSurfaceCell(surface, x, y, pixel_width, pixel_height).Text;
}

std::string TGlyphRecogniser::ComposeLine(const std::vector<TReading>& cells) {
  std::string line;
  for (size_t start = 0; start < cells.size();) {
    if (cells[start].Text == Blank) {
      line += Blank;
      ++start;
      continue;
    }
    size_t end = start;
    while (end < cells.size() && cells[end].Text != Blank) ++end;
    // The word's script: that of most of its letters that only one script has.
    std::array<int32_t, 4> votes{};
    for (size_t i = start; i < end; ++i) {
      // Blank and unknown cells carry no look-alike list, so they neither vote nor change.
      if (!cells[i].LookAlikes) continue;
      const TScript script = ScriptOf(cells[i].Text);
      const auto& alikes = *cells[i].LookAlikes;
      // A cell votes only when every text sharing its bitmap has one script. For example, in a
      // word read as "Pим", the P cell also holds Cyrillic "Р", so it does not vote; "и" and "м"
      // vote Cyrillic, and the P cell becomes "Р".
      if (std::all_of(alikes.begin(), alikes.end(), [script](const std::string& t) { return ScriptOf(t) == script; }))
        ++votes[static_cast<size_t>(script)];
    }
    // Digits and signs have script None and must not decide a word.
    votes[static_cast<size_t>(TScript::None)] = 0;
    const auto winner = std::max_element(votes.begin(), votes.end());
    const auto script = static_cast<TScript>(winner - votes.begin());
    // With no votes, or with two scripts tied, the first-added text of each cell stays.
    const bool decided = *winner > 0 && std::count(votes.begin(), votes.end(), *winner) == 1;
    for (size_t i = start; i < end; ++i) {
      std::string_view text = cells[i].Text;
      if (decided && cells[i].LookAlikes)
        for (const std::string& alike : *cells[i].LookAlikes)
          if (ScriptOf(alike) == script) {
            text = alike;
            break;
          }
      line += text;
    }
    start = end;
  }
  // An all-blank line finds no match, npos + 1 wraps to 0, and the whole line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::vector<std::string> TGlyphRecogniser::ReadCells(int32_t columns, int32_t rows, const TCellRows& cell_rows) const {
  std::vector<std::string> lines;
  std::vector<TReading> cells;
  for (int32_t row = 0; row < rows; ++row) {
    cells.clear();
    for (int32_t column = 0; column < columns; ++column) {
      // The buffer is zeroed for each cell, so rows the callback leaves unwritten read as paper.
      std::array<uint8_t, MaxHeight> cell{};
      cell_rows(column, row, cell.data());
      cells.push_back(Read(cell.data()));
    }
    lines.push_back(ComposeLine(cells));
  }
  return lines;
}

std::vector<std::string> TGlyphRecogniser::ReadSurface(const TEmSurface& surface, const TCellGrid& grid) const {
  const int32_t pixel_width = std::max(grid.PixelWidth, 1), pixel_height = std::max(grid.PixelHeight, 1);
  const int32_t cell_width = Width * pixel_width, cell_height = Height * pixel_height;
  // An origin outside the picture gives no lines at all.
  if (grid.Left < 0 || grid.Top < 0) return {};
  // Only whole cells count. For example, a 640-pixel-wide picture with Left 0 and 8-pixel cells
  // fits 80 columns, and with PixelWidth 2 it fits 40.
  const int32_t fit_columns = std::max(surface.Width() - grid.Left, 0) / cell_width;
  const int32_t fit_rows = std::max(surface.Height() - grid.Top, 0) / cell_height;
  // A requested count is cut down to what fits; 0 takes every cell that fits.
  const int32_t columns = grid.Columns > 0 ? std::min(grid.Columns, fit_columns) : fit_columns;
  const int32_t rows = grid.Rows > 0 ? std::min(grid.Rows, fit_rows) : fit_rows;
  if (columns <= 0 || rows <= 0) return {};
  std::vector<std::string> lines;
  std::vector<TReading> cells;
  for (int32_t row = 0; row < rows; ++row) {
    cells.clear();
    for (int32_t column = 0; column < columns; ++column)
      cells.push_back(ReadSurfaceCell(surface, grid.Left + column * cell_width, grid.Top + row * cell_height,
                                      pixel_width, pixel_height));
    lines.push_back(ComposeLine(cells));
  }
  return lines;
}

void TrimScreenLines(std::vector<std::string>& lines) {
  // Uses the same trim as ComposeLine, so lines decoded elsewhere compare alike.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
}
