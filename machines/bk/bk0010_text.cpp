// The screen read back as text. The firmware draws characters of 8 x 10
// pixels: a service line at the top, then 24 lines of 64 columns (one video
// byte per cell) or 32 columns (two bytes, each font pixel a pair of bits).
// The mode is found by reading the memory both ways and keeping the reading
// with more known characters.
#include <algorithm>
#include <span>

#include "chips/memory/memory.h"
#include "machines/bk/bk0010.h"

namespace {

constexpr int32_t CellHeight = 10;
constexpr int32_t TextLines = 24;
// Picture lines of the cells' tops: the BK-0010 monitor's service line
// and 24 lines under it; other firmware (the BK-0011M's) lays 25 lines
// every ten picture lines from a line of its own, 0 to 9.
constexpr int32_t ServiceLine = 1, FirstTextLine = 16, Uniform = 0, Phases = 10;

// KOI-8 Cyrillic order of the codes 0300-0337 (and 0340-0377 for capitals).
const char* const CyrillicCapitals[32] = {"Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й",
                                          "К", "Л", "М", "Н", "О", "П", "Я", "Р", "С", "Т", "У",
                                          "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч", "Ъ"};
const char* const CyrillicSmall[32] = {"ю", "а", "б", "ц", "д", "е", "ф", "г", "х", "и", "й",
                                       "к", "л", "м", "н", "о", "п", "я", "р", "с", "т", "у",
                                       "ж", "в", "ь", "ы", "з", "ш", "э", "щ", "ч", "ъ"};

// The cursor is a block of whole rows: a cell of nothing else reads blank.
void ClearCursor(uint8_t* rows) {
  for (int32_t y = 0; y < CellHeight; ++y)
    if (rows[y] != 0 && rows[y] != 0xFF) return;
  std::fill(rows, rows + CellHeight, 0);
}

// Known characters count most; among readings with as many, fewer unknown
// cells win.
int32_t Known(const std::vector<std::string>& lines) {
  int32_t score = 0;
  for (const std::string& line : lines)
    for (char c : line) score += c == '?' ? -1 : c != ' ' ? 1000 : 0;
  return score;
}

}  // namespace

TBK0010::TFont TBK0010::Font() const {
  // The monitor's font: codes 040-0337, ten bytes each; 0300-0337 are the
  // capitals of the Cyrillic alphabet.
  TFont font;
  font.Offset = 0100000 + 012276;
  font.FirstCode = 32;
  font.Count = 192;
  font.Table = AsciiGlyphTable(32, 192);
  for (int i = 0; i < 32; ++i) font.Table[static_cast<size_t>(0300 - 32 + i)] = CyrillicCapitals[i];
  return font;
}

std::vector<std::string> TBK0010::ScreenText() {
  const TFont font = Font();
  if (font.Offset < 0 || font.Offset + font.Count * CellHeight > Ram->Size()) return {};
  TGlyphRecogniser recogniser(8, CellHeight);
  recogniser.AddGlyphs(std::span<const uint8_t>(Bytes + font.Offset, static_cast<size_t>(font.Count * CellHeight)),
                       font.Table);
  const int32_t base = ScreenBase();
  if (base < 0 || base + 040000 > Ram->Size()) return {};
  const uint8_t* video = Bytes + base;
  const int32_t shown = ScreenOffset * 64 + 2560;
  auto video_byte = [&](int32_t line, int32_t column) -> uint8_t {
    if (line < 0 || line > 255 || (SmallScreen && line >= 64)) return 0;
    return video[(shown + line * 64 + column) & 037777];
  };
  // The font and the video bytes both have their leftmost pixel in bit 0:
  // cells are matched mirrored, which reads the same.
  // layout: -1 the monitor's, else the line of the first uniform row.
  auto read = [&](int32_t layout, bool wide) {
    auto top_of = [layout](int32_t row) {
      if (layout >= Uniform) return layout + row * CellHeight;
      return row == 0 ? ServiceLine : FirstTextLine + (row - 1) * CellHeight;
    };
    return recogniser.ReadCells(wide ? 64 : 32, TextLines + 1, [&](int32_t column, int32_t row, uint8_t* rows) {
      for (int32_t y = 0; y < CellHeight; ++y) {
        const int32_t line = top_of(row) + y;
        if (wide) {
          rows[y] = video_byte(line, column);
          continue;
        }
        const unsigned pair = video_byte(line, 2 * column) | video_byte(line, 2 * column + 1) << 8;
        uint8_t bits = 0;
        for (int k = 0; k < 8; ++k)
          if ((pair >> (2 * k)) & 3) bits = static_cast<uint8_t>(bits | 1 << k);
        rows[y] = bits;
      }
      ClearCursor(rows);
    });
  };
  std::vector<std::string> best;
  int32_t best_score = 0;
  for (int32_t layout = -1; layout < Phases; ++layout)
    for (const bool wide : {false, true}) {
      std::vector<std::string> lines = read(layout, wide);
      const int32_t score = Known(lines);
      if (best.empty() || score > best_score) {
        best = std::move(lines);
        best_score = score;
      }
    }
  return best;
}
