#pragma once
// The Micro-80's character cells (the UT-88 draws its screen the same way):
// 128 glyphs of 8 x 8 pixels from a 1 KB character generator whose lit
// pixels are 0 bits, bit 7 the leftmost, and their inverted copies as
// codes 128..255.
#include <cstddef>
#include <cstdint>
#include <vector>

class TEmSurface;

class TMicro80Glyphs {
 public:
  static constexpr int32_t CellSize = 8;
  static constexpr size_t FontBytes = 1024;

  TMicro80Glyphs() : Pixels(256 * CellSize * CellSize) {}
  // Codes the image lacks stay dark (their inverted copies lit).
  void Build(const uint8_t* font, size_t size);
  // Pixels of a glyph, row by row: 1 lit, 0 dark.
  const uint8_t* Glyph(uint8_t code) const { return &Pixels[size_t(code) * CellSize * CellSize]; }
  // Draws a screen of columns x rows cells: the code of each cell, shown
  // inverted where its attribute byte is not 0.
  void Draw(TEmSurface& surface, const uint8_t* codes, const uint8_t* attributes, int32_t columns,
            int32_t rows) const;

 private:
  std::vector<uint8_t> Pixels;
};
