// The picture of the video chip, drawn top to bottom at the end of the
// frame: the background of the current mode (the pattern modes a cell row
// of eight lines at a time), and over each line the sprites that reach it.
#include <algorithm>
#include <cstring>

#include "chips/memory/memory.h"
#include "machines/coleco/vdp.h"
#include "output/em_surface.h"

namespace {

// Each pattern byte as eight byte masks in pixel order (bit 7 leftmost).
const std::array<uint64_t, 256> ExpandedBits = [] {
  std::array<uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    uint8_t bytes[8];
    for (int p = 0; p < 8; ++p) bytes[p] = (bits & (0x80 >> p)) ? 0xFF : 0x00;
    std::memcpy(&table[static_cast<size_t>(bits)], bytes, 8);
  }
  return table;
}();

constexpr uint64_t EveryByte = 0x0101010101010101ull;

// Eight pixels: ink where the pattern bit is set, paper elsewhere.
inline void PutPixels(uint8_t* p, uint8_t bits, uint8_t ink, uint8_t paper) {
  const uint64_t mask = ExpandedBits[bits];
  const uint64_t value = (mask & (ink * EveryByte)) | (~mask & (paper * EveryByte));
  std::memcpy(p, &value, 8);
}

}  // namespace

TVDP::TTables TVDP::Tables() const {
  TTables t{};
  t.Names = (Registers[2] & 15) * 1024;
  if (Registers[0] & 0x02) {
    // Graphics 2 addressing: the high bits of R3 and R4 mask the table
    // offsets, and the colour mask reaches into the pattern offsets too.
    t.ColorMask = ((Registers[3] & 0x7F) * 64) | 0x3F;
    t.Colors = (Registers[3] & 0x80) * 64;
    t.PatternMask = (Registers[4] & 3) * 2048 + ((Registers[1] & 0x08) ? 2047 : (t.ColorMask & 0x7FF));
    t.Patterns = (Registers[4] & 4) * 2048;
  } else {
    t.Patterns = (Registers[4] & 7) * 2048;
    t.Colors = Registers[3] * 64;
  }
  return t;
}

int32_t TVDP::PatternAddress(const TTables& t, int32_t row, int32_t name, int32_t offset) const {
  if (Registers[0] & 0x02) {
    const int32_t index = ((row >> 3) << 11) | ((name << 3) & 0x7FF) | offset;
    return t.Patterns + (index & t.PatternMask);
  }
  return t.Patterns + name * 8 + offset;
}

void TVDP::PatternLine(const TTables& t, int32_t y, int32_t column, uint8_t& bits, uint8_t& color) const {
  const int32_t row = y >> 3, line = y & 7;
  const int32_t name = Vram(t.Names + row * 32 + column);
  bits = Vram(PatternAddress(t, row, name, line));
  if (Registers[0] & 0x02)
    color = Vram(t.Colors + ((((row >> 3) << 11) | ((name << 3) & 0x7FF) | line) & t.ColorMask));
  else
    color = Vram(t.Colors + name / 8);
}

uint8_t TVDP::TextLine(const TTables& t, int32_t y, int32_t column) const {
  const int32_t row = y >> 3;
  return Vram(PatternAddress(t, row, Vram(t.Names + row * 40 + column), y & 7));
}

void TVDP::DrawPatternRow(uint8_t* pixels, int32_t stride, const TTables& t, int32_t row) const {
  const int32_t names = t.Names + row * 32;
  std::array<uint8_t, 16> shown;
  for (uint8_t c = 0; c < 16; ++c) shown[c] = Shown(c);
  if (Registers[0] & 0x02) {
    // Graphics 2: a pattern and a colour byte per line, from the tables of
    // the screen third the row lies in.
    const int32_t third = (row >> 3) << 11;
    for (int32_t column = 0; column < 32; ++column) {
      const int32_t index = third | ((Vram(names + column) << 3) & 0x7FF);
      uint8_t* p = pixels + column * 8;
      for (int32_t line = 0; line < 8; ++line, p += stride) {
        const uint8_t color = Vram(t.Colors + ((index | line) & t.ColorMask));
        PutPixels(p, Vram(t.Patterns + ((index | line) & t.PatternMask)), shown[color >> 4], shown[color & 15]);
      }
    }
    return;
  }
  // Graphics 1: eight pattern bytes per name, one colour byte per eight names.
  for (int32_t column = 0; column < 32; ++column) {
    const int32_t name = Vram(names + column);
    const uint8_t color = Vram(t.Colors + name / 8);
    const uint8_t ink = shown[color >> 4], paper = shown[color & 15];
    const int32_t pattern = t.Patterns + name * 8;
    uint8_t* p = pixels + column * 8;
    for (int32_t line = 0; line < 8; ++line, p += stride) PutPixels(p, Vram(pattern + line), ink, paper);
  }
}

void TVDP::DrawMulticolorLine(uint8_t* pixels, const TTables& t, int32_t y) const {
  // Each name gives a block of 2 x 2 colours; a cell row shows the pair of
  // pattern bytes its row picks, four lines each.
  const int32_t row = y >> 3;
  const int32_t offset = 2 * (row & 3) + ((y & 7) >> 2);
  for (int32_t column = 0; column < 32; ++column) {
    const uint8_t colors = Vram(PatternAddress(t, row, Vram(t.Names + row * 32 + column), offset));
    std::memset(pixels + column * 8, Shown(colors >> 4), 4);
    std::memset(pixels + column * 8 + 4, Shown(colors & 15), 4);
  }
}

void TVDP::DrawTextLine(uint8_t* pixels, const TTables& t, int32_t y) const {
  const uint8_t ink = Shown(Registers[7] >> 4), paper = Shown(Registers[7] & 15);
  std::memset(pixels, Backdrop(), PictureWidth);
  uint8_t* p = pixels + 8;
  for (int32_t column = 0; column < 40; ++column, p += 6) {
    const uint8_t bits = TextLine(t, y, column);
    for (int i = 0; i < 6; ++i) p[i] = (bits & (0x80 >> i)) ? ink : paper;
  }
}

void TVDP::DrawUndefinedLine(uint8_t* pixels) const {
  // Stripes where the text characters would be.
  const uint8_t ink = Shown(Registers[7] >> 4);
  std::memset(pixels, Backdrop(), PictureWidth);
  uint8_t* p = pixels + 8;
  for (int32_t column = 0; column < 40; ++column, p += 6) std::memset(p, ink, 4);
}

bool TVDP::ShowsSprites() const {
  // As on the chip, every mode but text (M1) and the undefined ones has
  // sprites: the multicolour modes show them (games draw their figures
  // over multicolour pictures) and text with the graphics 2 tables does not.
  const int mode = Mode();
  return mode == 0 || mode == 1 || mode == 4 || mode == 5;
}

int32_t TVDP::ReadSprites(std::array<TSprite, 32>& sprites) const {
  const int32_t table = (Registers[5] & 0x7F) * 128;
  int32_t count = 0;
  for (; count < 32; ++count) {
    const int32_t entry = table + count * 4;
    const uint8_t y = Vram(entry);
    if (y == 208) break;  // the end of the list
    TSprite& s = sprites[static_cast<size_t>(count)];
    // The sprite starts on the line after its Y; tops from 192 on lie
    // above the screen, so Y = FFh starts on line 0.
    s.Top = (y + 1) & 0xFF;
    if (s.Top >= 192) s.Top -= 256;
    const uint8_t color = Vram(entry + 3);
    s.X = Vram(entry + 1) - ((color & 0x80) ? 32 : 0);  // the early clock bit
    s.Name = Vram(entry + 2);
    s.Color = color & 15;
    s.Number = static_cast<uint8_t>(count);
  }
  return count;
}

void TVDP::SortSprites(const std::array<TSprite, 32>& sprites, int32_t count, TLineSprites& lines) const {
  lines.Count.fill(0);
  const int32_t size = SpriteSize();
  for (int32_t i = 0; i < count; ++i) {
    const TSprite& s = sprites[static_cast<size_t>(i)];
    const int32_t first = std::max(s.Top, 0), last = std::min(s.Top + size, PictureHeight);
    for (int32_t y = first; y < last; ++y) {
      uint8_t& n = lines.Count[static_cast<size_t>(y)];
      if (n <= MaxSpritesPerLine) lines.Numbers[static_cast<size_t>(y)][n++] = static_cast<uint8_t>(i);
    }
  }
}

void TVDP::DrawSpriteLine(uint8_t* pixels, const std::array<TSprite, 32>& sprites, const TLineSprites& lines,
                          int32_t y) {
  const int32_t found = lines.Count[static_cast<size_t>(y)];
  if (found == 0) return;
  const auto& numbers = lines.Numbers[static_cast<size_t>(y)];
  // The chip fetches at most four sprites per line; the fifth in table
  // order sets the flag and leaves its number, unless a fifth was flagged
  // already and nobody has read the status since.
  if (found > MaxSpritesPerLine && !(StatusRegister & FifthSpriteFlag))
    StatusRegister = static_cast<uint8_t>((StatusRegister & 0xA0) | FifthSpriteFlag | numbers[MaxSpritesPerLine]);
  const int32_t n = std::min<int32_t>(found, MaxSpritesPerLine);

  const bool large = (Registers[1] & 0x02) != 0;
  const int32_t magnify = Registers[1] & 0x01;
  const int32_t size = SpriteSize();
  const int32_t patterns = (Registers[6] & 7) * 2048;
  // Per pixel of the line: bit 0 some sprite has a set pixel here (two such
  // pixels coincide), bit 1 a sprite colour is drawn (sprites earlier in
  // the table are in front; colour 0 is transparent but still coincides).
  uint8_t cover[PictureWidth] = {};
  for (int32_t k = 0; k < n; ++k) {
    const TSprite& s = sprites[numbers[static_cast<size_t>(k)]];
    const int32_t address = patterns + (large ? (s.Name & 0xFC) : s.Name) * 8 + ((y - s.Top) >> magnify);
    const uint32_t bits = (uint32_t(Vram(address)) << 8) | (large ? Vram(address + 16) : 0);
    if (bits == 0) continue;
    for (int32_t p = 0; p < size; ++p) {
      if (!(bits & (0x8000u >> (p >> magnify)))) continue;
      const int32_t x = s.X + p;
      if (x < 0 || x >= PictureWidth) continue;
      uint8_t& c = cover[x];
      if (c & 1) StatusRegister |= CoincidenceFlag;
      c |= 1;
      if (s.Color && !(c & 2)) {
        pixels[x] = s.Color;
        c |= 2;
      }
    }
  }
}

void TVDP::Draw(TEmSurface& surface) {
  if (surface.BitCount() != 8 || surface.Width() < SurfaceWidth || surface.Height() < SurfaceHeight) return;
  const uint8_t backdrop = Backdrop();
  for (int32_t y = 0; y < MarginY; ++y) {
    std::memset(surface.ScanLine(y), backdrop, SurfaceWidth);
    std::memset(surface.ScanLine(SurfaceHeight - 1 - y), backdrop, SurfaceWidth);
  }
  const bool enabled = DisplayEnabled();
  const int mode = Mode();
  const TTables tables = Tables();
  std::array<TSprite, 32> sprites;
  const int32_t count = enabled && ShowsSprites() ? ReadSprites(sprites) : 0;
  TLineSprites lines;
  if (count > 0) SortSprites(sprites, count, lines);
  for (int32_t y = 0; y < PictureHeight; ++y) {
    uint8_t* row = surface.ScanLine(MarginY + y);
    std::memset(row, backdrop, MarginX);
    std::memset(row + MarginX + PictureWidth, backdrop, MarginX);
    uint8_t* pixels = row + MarginX;
    if (!enabled) {
      std::memset(pixels, backdrop, PictureWidth);
      continue;
    }
    switch (mode) {
      case 0:
      case 4:
        if ((y & 7) == 0) DrawPatternRow(pixels, surface.Stride(), tables, y >> 3);
        break;
      case 1:
      case 5:
        DrawMulticolorLine(pixels, tables, y);
        break;
      case 2:
      case 6:
        DrawTextLine(pixels, tables, y);
        break;
      default:
        DrawUndefinedLine(pixels);
        break;
    }
    if (count > 0) DrawSpriteLine(pixels, sprites, lines, y);
  }
  // Without a fifth sprite the number field holds the last entry examined.
  if (enabled && ShowsSprites() && !(StatusRegister & FifthSpriteFlag))
    StatusRegister = static_cast<uint8_t>((StatusRegister & 0xE0) | std::min(count, 31));
}

int32_t TVDP::TextColumns() const {
  if (!DisplayEnabled()) return 0;
  switch (Mode()) {
    case 0:
    case 4:
      return 32;
    case 2:
    case 6:
      return 40;
    default:
      return 0;
  }
}

std::array<uint8_t, 8> TVDP::CellPattern(int32_t row, int32_t column) const {
  std::array<uint8_t, 8> lines{};
  const int32_t columns = TextColumns();
  if (row < 0 || row >= TextRows || column < 0 || column >= columns) return lines;
  const TTables tables = Tables();
  for (int32_t line = 0; line < 8; ++line) {
    const int32_t y = row * 8 + line;
    uint8_t bits, ink, paper;
    if (columns == 40) {
      bits = TextLine(tables, y, column) & 0xFC;
      ink = Shown(Registers[7] >> 4);
      paper = Shown(Registers[7] & 15);
    } else {
      uint8_t color;
      PatternLine(tables, y, column, bits, color);
      ink = Shown(color >> 4);
      paper = Shown(color & 15);
    }
    lines[static_cast<size_t>(line)] = ink == paper ? 0 : bits;
  }
  return lines;
}
