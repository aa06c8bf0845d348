// The screen as text. The BIOS copies its character set into video memory
// with each character at its ASCII code, and games mostly keep it there or
// bring their own. A cell is read by what it shows: its pattern as drawn
// (graphics 2 cells may take it from any of three pattern tables) is
// matched against the BIOS's characters, plain or inverse; a cell showing
// nothing is a blank and any other drawing reads as "?".
#include <array>
#include <cstring>

#include "chips/memory/memory.h"
#include "machines/coleco/coleco_vision.h"
#include "machines/coleco/vdp.h"

namespace {

// Where the BIOS keeps its character set: codes 1Dh-5Fh, eight bytes each,
// from the copyright sign and the two halves of the trademark sign on.
constexpr int32_t FontOffset = 0x158B;
constexpr int FirstCode = 0x1D, LastCode = 0x5F;
constexpr int GlyphCount = LastCode - FirstCode + 1;

// The text of a character code of the BIOS set.
std::string CharacterText(int code) {
  switch (code) {
    case 0x1D:
      return "\xC2\xA9";  // the copyright sign
    case 0x1E:
      return "T";  // the trademark sign's halves
    case 0x1F:
      return "M";
    default:
      return std::string(1, static_cast<char>(code));
  }
}

using TGlyph = std::array<uint8_t, 8>;

// The BIOS font as loaded, or empty when the ROM holds no such set there
// (another BIOS): the space must be blank and every other glyph drawn and
// unlike the rest.
std::vector<TGlyph> BiosFont(const TMemory& rom) {
  std::vector<TGlyph> font(GlyphCount);
  if (rom.Size() < FontOffset + GlyphCount * 8) return {};
  for (int i = 0; i < GlyphCount; ++i) std::memcpy(font[size_t(i)].data(), rom.Data() + FontOffset + i * 8, 8);
  for (int i = 0; i < GlyphCount; ++i) {
    const bool blank = font[size_t(i)] == TGlyph{};
    if (blank != (i + FirstCode == ' ')) return {};
    for (int j = 0; j < i; ++j)
      if (!blank && font[size_t(i)] == font[size_t(j)]) return {};
  }
  return font;
}

}  // namespace

std::vector<std::string> TColecoVision::ScreenText() {
  const int32_t columns = Video->TextColumns();
  if (columns == 0) return {};
  const std::vector<TGlyph> font = BiosFont(*RomBlock);
  // Text characters are six pixels wide: only their left six columns count.
  const uint8_t mask = columns == 40 ? 0xFC : 0xFF;

  std::vector<std::string> lines;
  for (int32_t row = 0; row < TVDP::TextRows; ++row) {
    std::string line;
    for (int32_t column = 0; column < columns; ++column) {
      const TGlyph cell = Video->CellPattern(row, column);
      std::string text = "?";
      if (cell == TGlyph{}) text = " ";
      for (int i = 0; i < int(font.size()) && text == "?"; ++i) {
        bool plain = true, inverse = true;
        for (size_t y = 0; y < 8; ++y) {
          const uint8_t glyph = font[size_t(i)][y] & mask;
          plain = plain && cell[y] == glyph;
          inverse = inverse && cell[y] == (~glyph & mask);
        }
        if (plain || inverse) text = CharacterText(i + FirstCode);
      }
      line += text;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}
