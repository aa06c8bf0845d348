// The screen as text. The BIOS copies its character set into video memory,
// each character at its ASCII code, and games mostly keep it there or bring
// their own. A cell is read by what it shows: its pattern as the video chip
// draws it (graphics 2 cells may take it from any of three pattern tables;
// text cells are six pixels wide), matched against the BIOS's own glyphs,
// plain or inverse.
#include <algorithm>
#include <array>
#include <span>

#include "chips/memory/memory.h"
#include "machines/coleco/coleco_vision.h"
#include "machines/coleco/vdp.h"
#include "output/glyph_recogniser.h"

namespace {

// Where the BIOS keeps its character set: codes 1Dh-5Fh, eight bytes each,
// from the copyright sign and the two halves of the trademark sign on.
constexpr int32_t FontOffset = 0x158B;
constexpr int32_t FirstCode = 0x1D, GlyphCount = 0x5F - FirstCode + 1;

TGlyphTable BiosGlyphTable() {
  TGlyphTable table = AsciiGlyphTable(FirstCode, GlyphCount);
  table[0] = "\xC2\xA9";
  table[1] = "T";  // the trademark sign in two cells
  table[2] = "M";
  return table;
}

// True when the ROM holds such a set there (another BIOS may not): the
// space blank and every other glyph drawn and unlike the rest.
bool HoldsBiosFont(const TMemory& rom) {
  if (rom.Size() < FontOffset + GlyphCount * 8) return false;
  const uint8_t* glyphs = rom.Data() + FontOffset;
  auto glyph = [glyphs](int32_t i) { return std::span<const uint8_t>(glyphs + i * 8, 8); };
  for (int32_t i = 0; i < GlyphCount; ++i) {
    const bool blank = std::ranges::all_of(glyph(i), [](uint8_t b) { return b == 0; });
    if (blank != (FirstCode + i == ' ')) return false;
    for (int32_t j = 0; j < i; ++j)
      if (!blank && std::ranges::equal(glyph(i), glyph(j))) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> TColecoVision::ScreenText() {
  const int32_t columns = Video->TextColumns();
  if (columns == 0) return {};
  TGlyphRecogniser font(columns == 40 ? 6 : 8, 8);
  if (HoldsBiosFont(*RomBlock))
    font.AddGlyphs(std::span<const uint8_t>(RomBlock->Data() + FontOffset, GlyphCount * 8), BiosGlyphTable());
  return font.ReadCells(columns, TVDP::TextRows, [this](int32_t column, int32_t row, uint8_t* rows) {
    const std::array<uint8_t, 8> cell = Video->CellPattern(row, column);
    std::copy(cell.begin(), cell.end(), rows);
  });
}
