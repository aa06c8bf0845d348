// The beam-chasing renderer. A frame is 312 lines of 192 tacts; a tact is
// four pixels. The surface shows lines 24..311 and the first 160 tacts of
// each line: a border around 256 picture lines of 32 byte columns, each
// column 16 pixels wide (256 mode: 8 doubled pixels; 512 mode: 16 pixels).
#include <algorithm>
#include <array>
#include <cstring>

#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "machines/vector06c/vector06c.h"
#include "output/draw_device.h"

namespace {

constexpr int32_t ShownTacts = 160;          // tacts of a line on the surface
constexpr int32_t LeftBorderTacts = 16;      // before the picture
constexpr int32_t PictureEndTact = 144;      // the right border starts here
constexpr int32_t LastPictureLine = TVector06C::FirstPictureLine + TVector06C::PictureLines;  // 296

// Byte k (the k-th pixel from the left) holds bit 7 - k of the index, so
// four planes combine into eight 4-bit colour numbers with shifts and ORs.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      table[static_cast<size_t>(b)] |= static_cast<uint64_t>((b >> (7 - k)) & 1) << (8 * k);
  return table;
}
constexpr std::array<uint64_t, 256> Spread = MakeSpread();

void FillBorder(uint8_t* pixels, int32_t units, uint8_t colour) {
  std::memset(pixels, colour, static_cast<size_t>(units) * 16);
}

}  // namespace

void TVector06C::DrawLine(int32_t line, int32_t t0, int32_t t1) {
  t1 = std::min(t1, ShownTacts);
  if (t0 >= t1) return;
  uint8_t* row = Display()->MainSurface()->ScanLine(line - FirstShownLine);
  const uint8_t border = OldColors[static_cast<size_t>(OldBorder & 15)];
  if (line < FirstPictureLine || line >= LastPictureLine) {
    FillBorder(row + t0 * 4, (t1 - t0) / 4, border);
    return;
  }
  // Left border, byte columns, right border.
  if (t0 < LeftBorderTacts) {
    const int32_t end = std::min(t1, LeftBorderTacts);
    FillBorder(row + t0 * 4, (end - t0) / 4, border);
    t0 = end;
  }
  const int32_t end = std::min(t1, PictureEndTact);
  if (t0 < end) {
    const uint8_t* ram = Ram->Data();
    const int32_t r = (OffsetY - (line - FirstPictureLine)) & 0xFF;
    const uint8_t* colours = OldColors.data();
    for (int32_t c = t0 / 4 - 4, last = end / 4 - 4; c < last; ++c) {
      const int32_t at = c * 256 + r;
      const uint64_t e = Spread[ram[0xE000 + at]], cc = Spread[ram[0xC000 + at]];
      const uint64_t a = Spread[ram[0xA000 + at]], eight = Spread[ram[0x8000 + at]];
      uint8_t* p = row + 64 + c * 16;
      if (OldMode512) {
        const uint64_t first = cc << 1 | e, second = eight << 3 | a << 2;
        for (int k = 0; k < 8; ++k) {
          p[2 * k] = colours[first >> (8 * k) & 0xFF];
          p[2 * k + 1] = colours[second >> (8 * k) & 0xFF];
        }
      } else {
        const uint64_t number = eight << 3 | a << 2 | cc << 1 | e;
        for (int k = 0; k < 8; ++k) p[2 * k] = p[2 * k + 1] = colours[number >> (8 * k) & 0xFF];
      }
    }
    t0 = end;
  }
  if (t0 < t1) FillBorder(row + t0 * 4, (t1 - t0) / 4, border);
}

bool TVector06C::LineDirty(int32_t line) const {
  if (line < FirstPictureLine || line >= LastPictureLine) return false;
  const int32_t row = (OffsetY - (line - FirstPictureLine)) & 0xFF;
  return (DirtyRows[static_cast<size_t>(row >> 6)] >> (row & 63) & 1) != 0;
}

void TVector06C::SettingsChanged() {
  if (Cpu->LocalTacts > FirstShownLine * TactsPerLine) PictureChanged();
}

void TVector06C::DrawUpTo() {
  // Tacts come in steps of four; an instruction that ends past the frame
  // draws only to its end.
  NewPosition = std::clamp(NewPosition, 0, FramePositions);
  constexpr int32_t FirstShown = FirstShownLine * TactsPerLine;
  if (!ShownStarted && NewPosition > FirstShown) {
    // Settings changed before the first shown line leave the picture as it
    // was when they come back to those the last frame showed.
    ShownStarted = true;
    const TShownSettings now{OldBorder, OldMode512, OffsetY, OldColors};
    if (now != ShownStart) {
      ShownStart = now;
      PictureValid = false;
    }
  }
  const int32_t from = std::max(OldPosition, FirstShownLine * TactsPerLine) & ~3;
  const int32_t to = std::min((NewPosition + 3) & ~3, FramePositions);
  for (int32_t p = from; p < to;) {
    const int32_t line = p / TactsPerLine;
    const int32_t line_end = std::min(to, (line + 1) * TactsPerLine);
    if (!PictureValid || LineDirty(line)) DrawLine(line, p - line * TactsPerLine, line_end - line * TactsPerLine);
    p = line_end;
  }
  OldPosition = NewPosition;
  OldBorder = Border;
  OldMode512 = Mode512;
  OldColors = ColorsIndexes;
}
