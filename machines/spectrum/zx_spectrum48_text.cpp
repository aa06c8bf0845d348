// The screen read back as text: each 8 x 8 cell of the displayed screen
// matched against the character set of the model's own 48 BASIC page.
#include <span>

#include "chips/memory/memory.h"
#include "machines/spectrum/zx_character_sets.h"
#include "machines/spectrum/zx_spectrum48.h"

TGlyphRecogniser TZXSpectrum48::FontAt(int32_t offset, const TGlyphTable& table) const {
  TGlyphRecogniser font(8, 8);
  if (offset >= 0 && offset < Ram->Size())
    font.AddGlyphs(std::span<const uint8_t>(Ram->Data() + offset, static_cast<size_t>(Ram->Size() - offset)), table);
  return font;
}

std::vector<std::string> TZXSpectrum48::ScreenText() {
  if (ScreenMode < 0 || ScreenMode + 0x1800 > Ram->Size()) return {};
  const TGlyphRecogniser font = FontAt(RomOffset + CharacterSetPage * 0x4000 + 0x3D00, ZXGlyphTable());
  const uint8_t* pixels = Ram->Data() + ScreenMode;
  return font.ReadCells(32, 24, [pixels](int32_t column, int32_t row, uint8_t* rows) {
    for (int32_t y = 0; y < 8; ++y) {
      const int32_t line = row * 8 + y;
      rows[y] = pixels[column + (line & 7) * 256 + (line & 0x38) * 4 + (line & 0xC0) * 32];
    }
  });
}
