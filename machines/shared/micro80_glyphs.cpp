/*
 * Turns a character generator into a 256-glyph pixel table and copies glyph rows onto a surface.
 * Build has to run before Draw: it writes all 128 codes and their inverses, and Draw only indexes
 * that table by the code plus the attribute bit.
 */
#include "machines/shared/micro80_glyphs.h"

#include <cstring>

#include "output/em_surface.h"

void TMicro80Glyphs::Build(const uint8_t* font, size_t size) {
  for (int32_t code = 0; code < 128; ++code)
    for (int32_t y = 0; y < CellSize; ++y) {
      const size_t index = size_t(code * CellSize + y);
      const uint8_t bits = font && index < size ? font[index] : 0xFF;
      for (int32_t x = 0; x < CellSize; ++x) {
        // A 0 bit is lit. For example, font byte 7Fh lights only the leftmost pixel, because x = 0
        // tests bit 7.
        const uint8_t lit = (bits >> (7 - x) & 1) ? 0 : 1;
        Pixels[size_t((code * CellSize + y) * CellSize + x)] = lit;
        Pixels[size_t(((code + 128) * CellSize + y) * CellSize + x)] = lit ^ 1;
      }
    }
}

void TMicro80Glyphs::Draw(TEmSurface& surface, const uint8_t* codes, const uint8_t* attributes, int32_t columns,
                          int32_t rows) const {
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t cell = row * columns + column;
      // Any nonzero attribute sets bit 7 and so chooses the inverted copy: code 41h with attribute
      // 1 draws glyph C1h.
      const uint8_t code = static_cast<uint8_t>((codes[cell] & 0x7F) | (attributes[cell] ? 0x80 : 0));
      const uint8_t* glyph = Glyph(code);
      uint8_t* target = surface.ScanLine(row * CellSize) + column * CellSize;
      for (int32_t y = 0; y < CellSize; ++y, glyph += CellSize, target += surface.Stride())
        std::memcpy(target, glyph, CellSize);
    }
}
