/*
 * Sizes and clears the surface buffer and copies character cells into it. SetSize derives the
 * stride, the buffer size and the offset of pixel (0, 0) from the picture size, border and bit
 * count, and the ScanLine accessors rely on those three values.
 */
#include "output/em_surface.h"

#include <algorithm>
#include <string>

#include "framework/errors.h"

void TEmSurface::SetSize(int32_t width, int32_t height, int32_t border, int32_t bit_count) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  border = std::max(border, 0);
  if (bit_count != 8 && bit_count != 32) bit_count = 8;
  // An unchanged size keeps the existing pixels and palette generation; the last check makes a
  // buffer whose length disagrees with BufferBytes reallocate.
  if (width == PictureWidth && height == PictureHeight && border == BorderSize && bit_count == Bits &&
      (Words.size() * 4 == static_cast<size_t>(BufferBytes)))
    return;
  int64_t full_width = int64_t(width) + 2 * int64_t(border);
  int64_t full_height = int64_t(height) + 2 * int64_t(border);
  // Rows round up to whole 32-bit words: width 10, border 2 and 8 bits give 14 pixels and stride
  // (112 + 31) / 32 * 4 = 16 bytes, and Origin is then 16 * 2 + 2 = 34.
  int64_t stride = (full_width * bit_count + 31) / 32 * 4;
  int64_t size = stride * full_height;
  // Sizes can come from capture settings; a buffer past 32-bit sizes is refused.
  if (size > INT32_MAX) throw EEmulatorError("Picture too large: " + std::to_string(width) + "x" + std::to_string(height));
  PictureWidth = width;
  PictureHeight = height;
  BorderSize = border;
  Bits = bit_count;
  RowBytes = static_cast<int32_t>(stride);
  BufferBytes = static_cast<int32_t>(size);
  Origin = static_cast<int32_t>(stride * border + int64_t(border) * (bit_count / 8));
  Words.assign(static_cast<size_t>(size / 4), 0);
  PaletteChanged();
}

void TEmSurface::Release() {
  PictureWidth = PictureHeight = BorderSize = 0;
  RowBytes = BufferBytes = Origin = 0;
  Words.clear();
  Words.shrink_to_fit();
}

void TEmSurface::Fill(uint8_t value) {
  // memset writes the value to every byte, so on a 32-bit surface Fill(0x12) gives pixels
  // 0x12121212.
  if (!Words.empty()) std::memset(Words.data(), value, Words.size() * 4);
}

void TEmSurface::BlitGlyph(int32_t column, int32_t row, const TEmSurface& glyphs, int32_t code, int32_t cell_height,
                           int32_t cell_width) {
  // memcpy copies cell_width bytes per row, one byte per pixel, so this suits 8-bit surfaces; an 8
  // x 8 cell at column 3, row 2 lands at x 24, y 16.
  int32_t dx = column * cell_width, dy = row * cell_height, sx = code * cell_width;
  for (int32_t y = 0; y < cell_height; ++y)
    std::memcpy(ScanLine(dy + y) + dx, glyphs.ScanLine(y) + sx, static_cast<size_t>(cell_width));
}

void TEmSurface::BlitGlyphColored(int32_t column, int32_t row, uint8_t paper, uint8_t ink, const TEmSurface& glyphs,
                                  int32_t code, int32_t cell_height, int32_t cell_width) {
  int32_t dx = column * cell_width, dy = row * cell_height, sx = code * cell_width;
  for (int32_t y = 0; y < cell_height; ++y) {
    const uint8_t* src = glyphs.ScanLine(y) + sx;
    uint8_t* dst = ScanLine(dy + y) + dx;
    for (int32_t x = 0; x < cell_width; ++x) dst[x] = src[x] ? ink : paper;
  }
}
