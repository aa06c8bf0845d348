// The picture: 256 lines of 64 video bytes, drawn byte by byte as far as
// the beam has come, and the screen read back as text.
#include <algorithm>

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
  DrawBytes(from, target, LightPistolEnabled);
  RenderedTact = target;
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
  const uint8_t mono = MonochromeIndex();
  const int32_t pen_index = (PenY >= 0 && PenY < 256 && PenX >= 0 && PenX < 512) ? PenY * BytesPerLine + PenX / 8 : -1;
  for (int32_t i = first; i <= last; ++i) {
    const uint8_t byte = SmallScreen && i > 4095 ? 0 : video[(shown + i) & 037777];
    uint8_t* p = surface.ScanLine(i / BytesPerLine) + (i % BytesPerLine) * 8;
    if (ColorMode) {
      for (int k = 0; k < 4; ++k) {
        const unsigned value = (byte >> (2 * k)) & 3;
        p[2 * k] = p[2 * k + 1] = value ? ColorIndex(value) : 0;
      }
    } else {
      for (int k = 0; k < 8; ++k) p[k] = (byte >> k) & 1 ? mono : 0;
    }
    if (check_pen && i == pen_index && byte == 0377) {
      LightSeen = true;
      LightSeenTact = Cpu->LocalTacts;
    }
  }
}
