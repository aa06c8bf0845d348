#pragma once
// A picture buffer of palette indices (8 bits) or packed RGB values (32 bits)
// with an optional hidden border, so machines can draw partial characters
// and sprites past the edges without clipping in their inner loops.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

class TEmSurface {
 public:
  int32_t Width() const { return PictureWidth; }
  int32_t Height() const { return PictureHeight; }
  int32_t BitCount() const { return Bits; }
  int32_t Border() const { return BorderSize; }
  int32_t Stride() const { return RowBytes; }
  int32_t Size() const { return BufferBytes; }

  void SetSize(int32_t width, int32_t height, int32_t bit_count) { SetSize(width, height, 0, bit_count); }
  // Negative sizes become 0, a bit count other than 8 or 32 becomes 8. A new
  // size starts with every pixel 0, so pictures do not depend on old memory.
  // A buffer beyond 2 GiB is refused (EEmulatorError).
  void SetSize(int32_t width, int32_t height, int32_t border, int32_t bit_count);
  void Release();
  void Clear() { Fill(0); }
  void Fill(uint8_t value);  // the whole buffer, border included

  // Start of the buffer and of the picture's pixel (0, 0).
  uint8_t* Buffer() { return reinterpret_cast<uint8_t*>(Words.data()); }
  const uint8_t* Buffer() const { return reinterpret_cast<const uint8_t*>(Words.data()); }
  uint8_t* ScanLine(int32_t y) { return Buffer() + Origin + static_cast<int64_t>(y) * RowBytes; }
  const uint8_t* ScanLine(int32_t y) const { return Buffer() + Origin + static_cast<int64_t>(y) * RowBytes; }
  uint32_t* ScanLine32(int32_t y) { return reinterpret_cast<uint32_t*>(ScanLine(y)); }
  const uint32_t* ScanLine32(int32_t y) const { return reinterpret_cast<const uint32_t*>(ScanLine(y)); }
  int32_t OriginOffset() const { return Origin; }

  // No bounds check: machines keep within the picture and its border.
  uint32_t GetPixel(int32_t x, int32_t y) const {
    return Bits == 8 ? ScanLine(y)[x] : ScanLine32(y)[x];
  }
  void SetPixel(int32_t x, int32_t y, uint32_t value) {
    if (Bits == 8)
      ScanLine(y)[x] = static_cast<uint8_t>(value);
    else
      ScanLine32(y)[x] = value;
  }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < PictureWidth && y < PictureHeight; }
  uint32_t GetPixelSafe(int32_t x, int32_t y) const { return Contains(x, y) ? GetPixel(x, y) : 0; }
  void SetPixelSafe(int32_t x, int32_t y, uint32_t value) {
    if (Contains(x, y)) SetPixel(x, y, value);
  }

  // Eight pixels to the right of (x, y) on an 8-bit surface.
  void PutPixels8(int32_t x, int32_t y, uint8_t ink, uint8_t paper, uint8_t bits) {
    uint8_t* p = ScanLine(y) + x;
    for (int i = 0; i < 8; ++i) p[i] = (bits & (0x80 >> i)) ? ink : paper;
  }
  void PutPixels8Lsb(int32_t x, int32_t y, uint8_t ink, uint8_t paper, uint8_t bits) {
    uint8_t* p = ScanLine(y) + x;
    for (int i = 0; i < 8; ++i) p[i] = (bits & (1 << i)) ? ink : paper;
  }
  void PutDoubled4(int32_t x, int32_t y, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint8_t* p = ScanLine(y) + x;
    p[0] = p[1] = d;
    p[2] = p[3] = c;
    p[4] = p[5] = b;
    p[6] = p[7] = a;
  }
  void PutQuads2(int32_t x, int32_t y, uint8_t a, uint8_t b) {
    uint8_t* p = ScanLine(y) + x;
    p[0] = p[1] = p[2] = p[3] = b;
    p[4] = p[5] = p[6] = p[7] = a;
  }

  // Copies cell `code` of a glyph strip (cells side by side in row 0) to the
  // character position (column, row) of this surface.
  void BlitGlyph(int32_t column, int32_t row, const TEmSurface& glyphs, int32_t code, int32_t cell_height,
                 int32_t cell_width);
  void BlitGlyphColored(int32_t column, int32_t row, uint8_t paper, uint8_t ink, const TEmSurface& glyphs,
                        int32_t code, int32_t cell_height, int32_t cell_width);

  // Colour of each 8-bit index as (R shl 16) or (G shl 8) or B.
  std::array<uint32_t, 256> Palette{};
  // Tells presentation that Palette changed; counted so a host layer can
  // rebuild its own palette object only when needed.
  void PaletteChanged() { ++PaletteVersion; }
  uint32_t PaletteGeneration() const { return PaletteVersion; }
  // The picture pixel as packed RGB: through Palette on 8-bit surfaces.
  uint32_t ColorAt(int32_t x, int32_t y) const { return Bits == 8 ? Palette[ScanLine(y)[x]] : ScanLine32(y)[x]; }

 private:
  int32_t PictureWidth = 0, PictureHeight = 0, Bits = 8, BorderSize = 0;
  int32_t RowBytes = 0, BufferBytes = 0, Origin = 0;
  uint32_t PaletteVersion = 0;
  // Held as words so 32-bit rows are aligned; rows are always whole words.
  std::vector<uint32_t> Words;
};
