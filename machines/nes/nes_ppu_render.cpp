// Whole-line drawing: the backdrop, 33 background tiles from the scroll
// address, then up to eight sprites in front of or behind the background,
// as the chip's per-line sprite evaluation finds them.
#include <algorithm>
#include <array>
#include <cstring>

#include "chips/memory/memory.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_ppu.h"
#include "output/em_surface.h"

namespace {

constexpr int32_t LineWidth = 256;
// Tiles are drawn from up to seven pixels left of the row to as many right
// of it, into the surface's border; the opacity row has the same margin.
constexpr int32_t Margin = 8;
constexpr int32_t SpritesPerLine = 8;

// The bits of a pattern byte as eight bytes of 0 or 1, leftmost pixel (bit
// 7) in the first byte: two of these, the second shifted, give the colour
// numbers of a tile row.
constexpr std::array<uint64_t, 256> MakeSpreadBits() {
  std::array<uint64_t, 256> table{};
  for (int value = 0; value < 256; ++value)
    for (int i = 0; i < 8; ++i)
      if (value & (0x80 >> i)) table[size_t(value)] |= uint64_t{1} << (8 * i);
  return table;
}
constexpr std::array<uint64_t, 256> SpreadBits = MakeSpreadBits();
// The same with FFh bytes, to select colours eight pixels at a time.
constexpr std::array<uint64_t, 256> MakeSpreadMasks() {
  std::array<uint64_t, 256> table{};
  for (size_t value = 0; value < 256; ++value) table[value] = SpreadBits[value] * 0xFF;
  return table;
}
constexpr std::array<uint64_t, 256> SpreadMasks = MakeSpreadMasks();
constexpr uint64_t EveryByte = 0x0101010101010101ull;

// The two pattern planes of one tile row, as colour numbers 0..3 of its
// eight pixels, leftmost first.
inline void DecodePlanes(uint8_t low, uint8_t high, uint8_t* pixels) {
  const uint64_t numbers = SpreadBits[low] | SpreadBits[high] << 1;
  std::memcpy(pixels, &numbers, 8);
}

}  // namespace

uint8_t TNES_PPU::Backdrop() const { return Palette->GetByte(PaletteBase) & 0x3F; }

void TNES_PPU::BlankLine(TEmSurface& surface, int32_t y, int32_t first, int32_t last) const {
  if (y < first || y > last || y < 0 || y >= surface.Height() || surface.Width() < LineWidth) return;
  std::memset(surface.ScanLine(y), Backdrop(), LineWidth);
}

int32_t TNES_PPU::RenderLine(TEmSurface& surface, int32_t y, int32_t first, int32_t last) {
  if (y < first || y > last || y < 0 || y >= surface.Height() || surface.Width() < LineWidth ||
      surface.Border() < Margin) {
    LineOfCoarseXSteps();
    return NoHit;
  }
  uint8_t* row = surface.ScanLine(y);
  // Colour numbers of the background pixels (0 is the backdrop showing),
  // drawn here or kept with the line's cache.
  uint8_t opaque[LineWidth + 2 * Margin];
  const uint8_t* numbers = opaque + Margin;
  if (PPU1 & 0x08) {
    TLineCache& cache = LineCache[static_cast<size_t>(y)];
    const uint32_t pattern_changes = Cartridge ? Cartridge->PatternChanges : 0;
    const uint8_t control = PPU0 & 0x10, mask = PPU1 & 0x02;
    if (cache.Valid && cache.Generation == Generation && cache.PatternChanges == pattern_changes &&
        cache.Address == VAddress && cache.ScrollX == ScrollX && cache.Control == control && cache.Mask == mask) {
      std::memcpy(row, cache.Pixels, LineWidth);
      numbers = cache.Numbers;
      LineOfCoarseXSteps();
    } else {
      cache.Valid = true;
      cache.Generation = Generation;
      cache.PatternChanges = pattern_changes;
      cache.Address = VAddress;
      cache.ScrollX = ScrollX;
      cache.Control = control;
      cache.Mask = mask;
      DrawBackground(row, opaque + Margin);
      std::memcpy(cache.Pixels, row, LineWidth);
      std::memcpy(cache.Numbers, opaque + Margin, LineWidth);
    }
  } else {
    std::memset(row, Backdrop(), LineWidth);
    std::memset(opaque, 0, sizeof opaque);
  }
  return (PPU1 & 0x10) ? DrawSprites(row, numbers, y) : NoHit;
}

// Tiles cover the row from ScrollX pixels left of it to as many short of
// 264, so every pixel is written: colour 0 with the backdrop.
void TNES_PPU::DrawBackground(uint8_t* row, uint8_t* opaque) {
  const uint16_t base = (PPU0 & 0x10) ? 0x1000 : 0;
  const uint8_t* palette = Palette->Data() + PaletteBase;
  // Each group's four colours repeated in all eight bytes of a word.
  uint64_t colours[4][4];
  for (int group = 0; group < 4; ++group) {
    colours[group][0] = (palette[0] & 0x3F) * EveryByte;
    for (int j = 1; j < 4; ++j) colours[group][j] = (palette[group * 4 + j] & 0x3F) * EveryByte;
  }
  const int32_t* pages = NameTablePages[Cartridge ? Cartridge->MirrorMode : MirrorHorizontal];
  const uint8_t* tables = NameTables->Data();
  uint8_t* out = row - ScrollX;
  uint8_t* numbers = opaque - ScrollX;
  for (int tile = 0; tile < 33; ++tile, out += 8, numbers += 8) {
    const uint16_t v = VAddress;
    const uint8_t* table = tables + pages[(v >> 10) & 3];
    const uint16_t pattern = static_cast<uint16_t>(table[v & 0x3FF] * 16 + base + ((v >> 12) & 7));
    const uint8_t attribute = table[0x3C0 | ((v >> 4) & 0x38) | ((v & 0x1F) >> 2)];
    const uint64_t* c = colours[(attribute >> ((v & 2) | ((v & 0x40) >> 4))) & 3];
    CoarseXStep();
    uint8_t low = 0, high = 0;
    if (Cartridge) {
      low = Cartridge->PpuRead(pattern);
      high = Cartridge->PpuRead(static_cast<uint16_t>(pattern + 8));
    }
    // Eight pixels at once: each byte takes the colour its two bits select.
    const uint64_t l = SpreadMasks[low], h = SpreadMasks[high];
    const uint64_t pixels = (c[0] & ~(l | h)) | (c[1] & l & ~h) | (c[2] & h & ~l) | (c[3] & l & h);
    const uint64_t colour_numbers = (l & EveryByte) | (h & (EveryByte << 1));
    std::memcpy(out, &pixels, 8);
    std::memcpy(numbers, &colour_numbers, 8);
  }
  // The leftmost eight pixels may be masked (mask bit 1 clear).
  if (!(PPU1 & 0x02)) {
    std::memset(row, Backdrop(), 8);
    std::memset(opaque, 0, 8);
  }
}

// Sprite evaluation takes the first eight sprites of the line in memory
// order (a ninth sets the overflow flag); among them the lowest-numbered
// opaque pixel wins, and a sprite behind the background shows only over
// background colour 0, hiding the sprites after it even there.
int32_t TNES_PPU::DrawSprites(uint8_t* row, const uint8_t* opaque, int32_t y) {
  const int32_t height = (PPU0 & 0x20) ? 16 : 8;
  const uint16_t base8 = (PPU0 & 0x08) ? 0x1000 : 0;
  const bool show_left = (PPU1 & 0x04) != 0;
  const uint8_t* memory = Sprites->Data();
  const uint8_t* palette = Palette->Data() + PaletteBase + 0x10;
  // The sprites of the line, in memory order.
  int on_line[SpritesPerLine];
  int found = 0;
  for (int n = 0; n < 64; ++n) {
    const int32_t top = memory[n * 4] + 1;
    if (y < top || y >= top + height) continue;
    if (found == SpritesPerLine) {
      PPU2 |= StatusOverflow;
      break;
    }
    on_line[found++] = n;
  }
  if (found == 0) return NoHit;
  // Per pixel: 0 none, else bit 0 set, bit 1 behind the background, bit 2 sprite 0.
  uint8_t owner[LineWidth] = {};
  uint8_t colour[LineWidth];
  int32_t left = LineWidth, right = 0;
  for (int k = 0; k < found; ++k) {
    const int n = on_line[k];
    const uint8_t* sprite = memory + n * 4;
    const int32_t top = sprite[0] + 1;
    const uint8_t tile = sprite[1], attributes = sprite[2];
    int32_t line = y - top;
    if (attributes & 0x80) line = height - 1 - line;
    uint16_t address;
    if (height == 16) {
      address = static_cast<uint16_t>((tile & 1) << 12 | (tile & 0xFE) << 4);
      if (line >= 8) {
        address = static_cast<uint16_t>(address + 16);
        line -= 8;
      }
    } else {
      address = static_cast<uint16_t>(base8 + tile * 16);
    }
    address = static_cast<uint16_t>(address + line);
    const uint8_t low = Cartridge ? Cartridge->PpuRead(address) : 0;
    const uint8_t high = Cartridge ? Cartridge->PpuRead(static_cast<uint16_t>(address + 8)) : 0;
    if ((low | high) == 0) continue;
    uint8_t pixels[8];
    DecodePlanes(low, high, pixels);
    if (attributes & 0x40) std::reverse(pixels, pixels + 8);
    const uint8_t flags = static_cast<uint8_t>(1 | ((attributes & 0x20) ? 2 : 0) | (n == 0 ? 4 : 0));
    const uint8_t* colours = palette + (attributes & 3) * 4;
    for (int i = 0; i < 8; ++i) {
      const int32_t x = sprite[3] + i;
      if (x >= LineWidth) break;
      if (!pixels[i] || owner[x] || (x < 8 && !show_left)) continue;
      owner[x] = flags;
      colour[x] = colours[pixels[i]] & 0x3F;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  }
  int32_t hit = NoHit;
  for (int32_t x = left; x < right; ++x) {
    const uint8_t flags = owner[x];
    if (!flags) continue;
    // No hit at the last pixel of the line, as on the chip.
    if ((flags & 4) && opaque[x] && x < LineWidth - 1 && hit == NoHit) hit = x + 1;
    if (!(flags & 2) || !opaque[x]) row[x] = colour[x];
  }
  return hit;
}
