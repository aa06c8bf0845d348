// The Turbo 2 pictures: the normal screen, or the 80 x 25 text mode drawn
// once at the end of the frame (640 x 200 pixels).
#include "chips/memory/memory.h"
#include "machines/spectrum/zx_atm.h"
#include "machines/spectrum/zx_character_sets.h"
#include "output/draw_device.h"
#include "output/em_surface.h"

namespace {

constexpr uint8_t TextVideoMode = 6;

// Where a text cell keeps its character code (in the displayed page) and its
// attribute (in the page four below it).
struct TTextCell {
  int32_t Code, Attribute;
};
TTextCell TextCellAt(int32_t row, int32_t column) {
  const int32_t offset = row * 64 + column / 2;
  return (column & 1) ? TTextCell{offset + 0x21C0, offset + 0x01C1} : TTextCell{offset + 0x01C0, offset + 0x21C0};
}

}  // namespace

void TZXATM::PrepareSurface() {
  // With the manager the picture's size follows the video mode at the frame's end.
  if (!Manager) TZXSpectrum128::PrepareSurface();
}

void TZXATM::UpdateScreen(bool to_end_of_frame) {
  if (!Manager || Manager->VideoMode() != TextVideoMode) {
    if (Manager) Display()->MainSurface()->SetSize(256, 192, 8);
    TZXSpectrum128::UpdateScreen(to_end_of_frame);
    return;
  }
  if (to_end_of_frame) DrawTextScreen();
}

// Character codes sit in the displayed page (5, or 7 with 7FFDh bit 3), their
// attributes in the page four below it; each 64-byte row holds two character
// cells per byte column, the even one at 01C0h and the odd one at 21C0h, their
// attributes at 21C0h and 01C1h. The character generator is not part of the
// 64 KB firmware image: codes 32-127 are drawn with the image's 48 BASIC
// character set, other codes as blank cells.
void TZXATM::DrawTextScreen() {
  TEmSurface& surface = *Display()->MainSurface();
  surface.SetSize(640, 200, 8);
  const uint8_t* block = Memory()->Data();
  const int32_t screen_page = ScreenMode / 0x4000;
  const uint8_t* codes = block + screen_page * 0x4000;
  const uint8_t* attributes = block + (screen_page & ~4) * 0x4000;
  const uint8_t* font = block + RomOffset + 0x3D00;
  for (int32_t row = 0; row < 25; ++row) {
    for (int32_t column = 0; column < 80; ++column) {
      const TTextCell cell = TextCellAt(row, column);
      const uint8_t code = codes[cell.Code];
      const uint8_t attribute = attributes[cell.Attribute];
      const auto ink = static_cast<uint8_t>((attribute & 7) | (attribute & 0x40) >> 3);
      const auto paper = static_cast<uint8_t>((attribute >> 3 & 7) | (attribute & 0x80) >> 4);
      const bool drawn = code >= 32 && code < 128;
      for (int32_t y = 0; y < 8; ++y)
        surface.PutPixels8(column * 8, row * 8 + y, ink, paper, drawn ? font[(code - 32) * 8 + y] : 0);
    }
  }
}

// The text mode is read from its character codes, as it is drawn: codes
// 32-127 through the 48 BASIC set, the others as blank cells.
std::vector<std::string> TZXATM::ScreenText() {
  if (!Manager || Manager->VideoMode() != TextVideoMode) return TZXSpectrum128::ScreenText();
  const uint8_t* codes = Memory()->Data() + (ScreenMode / 0x4000) * 0x4000;
  const TGlyphTable& table = ZXGlyphTable();
  std::vector<std::string> lines;
  for (int32_t row = 0; row < 25; ++row) {
    std::string line;
    for (int32_t column = 0; column < 80; ++column) {
      const uint8_t code = codes[TextCellAt(row, column).Code];
      line += code >= 32 && code < 128 ? table[code - 32] : " ";
    }
    lines.push_back(std::move(line));
  }
  TrimScreenLines(lines);
  return lines;
}
