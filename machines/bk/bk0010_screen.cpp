// The picture: 256 lines of 64 video bytes, drawn byte by byte as far as
// the beam has come, and the screen read back as text.
#include <algorithm>
#include <array>
#include <cstring>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "machines/bk/bk0010.h"
#include "output/draw_device.h"
#include "output/em_surface.h"

namespace {

constexpr int32_t BytesPerLine = 64;
constexpr int32_t LastByte = 16383;

}  // namespace

void TBK0010::DrawScreen(bool to_end_of_frame) {
  const int32_t now = Cpu->LocalTacts;
  if (!to_end_of_frame && Beam.PictureStart >= now) return;
  const int32_t target = to_end_of_frame ? Beam.PictureEnd : std::min(Beam.PictureEnd, now);
  const int32_t from = std::max(RenderedTact, Beam.PictureStart);
  if (from >= target) return;
  RenderedTact = target;
  // A whole picture drawn at once (no change of the picture during the
  // frame) is skipped when nothing it shows changed since the last one.
  if (from == Beam.PictureStart && target == Beam.PictureEnd && !LightPistolEnabled) {
    if (SamePictureAsLast()) return;
  } else {
    LastPicture.Valid = false;
  }
  DrawBytes(from, target, LightPistolEnabled);
}

bool TBK0010::SamePictureAsLast() {
  const int32_t base = ScreenBase();
  if (base < 0 || base + 040000 > Ram->Size()) return false;
  TEmSurface& surface = *Display()->MainSurface();
  const uint8_t* target = surface.Width() >= 512 && surface.Height() >= 256 ? surface.ScanLine(0) : nullptr;
  const uint8_t* video = Bytes + base;
  const bool same = LastPicture.Valid && LastPicture.Surface == target && LastPicture.Offset == ScreenOffset &&
                    LastPicture.Small == SmallScreen && LastPicture.Key == PixelTableKey &&
                    LastPicture.ColorMode == ColorMode && LastPicture.Palette == PaletteIndex &&
                    std::memcmp(LastPicture.Video.data(), video, LastPicture.Video.size()) == 0;
  if (same) return true;
  LastPicture.Valid = true;
  LastPicture.Surface = target;
  LastPicture.Offset = ScreenOffset;
  LastPicture.Small = SmallScreen;
  LastPicture.ColorMode = ColorMode;
  LastPicture.Palette = PaletteIndex;
  PixelTable();
  LastPicture.Key = PixelTableKey;
  std::memcpy(LastPicture.Video.data(), video, LastPicture.Video.size());
  return false;
}

// Byte indexes of the tacts from .. to - 1, both ends drawn.
void TBK0010::DrawBytes(int32_t from, int32_t to, bool check_pen) {
  auto index_of = [this](int32_t tact) {
    const int32_t line = tact / Beam.TactsPerLine - Beam.FirstLine;
    const int32_t column = std::clamp((tact % Beam.TactsPerLine - Beam.LineStart) / 2, 0, BytesPerLine - 1);
    return std::clamp(line * BytesPerLine + column, 0, LastByte);
  };
  const int32_t first = index_of(from), last = index_of(to - 1);
  TEmSurface& surface = *Display()->MainSurface();
  if (surface.Width() < 512 || surface.Height() < 256) return;
  const int32_t base = ScreenBase();
  if (base < 0 || base + 040000 > Ram->Size()) return;
  const uint8_t* video = Bytes + base;
  const int32_t shown = ScreenOffset * BytesPerLine + 2560;
  const int32_t pen_index = (PenY >= 0 && PenY < 256 && PenX >= 0 && PenX < 512) ? PenY * BytesPerLine + PenX / 8 : -1;
  const std::array<uint64_t, 256>& pixels = PixelTable();
  for (int32_t i = first; i <= last; ++i) {
    const uint8_t byte = SmallScreen && i > 4095 ? 0 : video[(shown + i) & 037777];
    std::memcpy(surface.ScanLine(i / BytesPerLine) + (i % BytesPerLine) * 8, &pixels[byte], 8);
    if (check_pen && i == pen_index && byte == 0377) {
      LightSeen = true;
      LightSeenTact = Cpu->LocalTacts;
    }
  }
}

// The eight surface pixels of every video byte in the present mode and
// palette, rebuilt when either changes.
const std::array<uint64_t, 256>& TBK0010::PixelTable() {
  const int32_t key = (ColorMode ? 1 : 2) | PaletteIndex << 2;
  if (key == PixelTableKey) return Pixels;
  PixelTableKey = key;
  const uint8_t mono = MonochromeIndex();
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint8_t p[8];
    if (ColorMode) {
      for (int k = 0; k < 4; ++k) {
        const unsigned value = (byte >> (2 * k)) & 3;
        p[2 * k] = p[2 * k + 1] = value ? ColorIndex(value) : 0;
      }
    } else {
      for (int k = 0; k < 8; ++k) p[k] = (byte >> k) & 1 ? mono : 0;
    }
    std::memcpy(&Pixels[byte], p, 8);
  }
  return Pixels;
}
