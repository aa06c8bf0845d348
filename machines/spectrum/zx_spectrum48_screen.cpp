// The lazily drawn ULA screen: each screen byte is fetched at one fixed tact
// of its line (tacts 48-79), and a write into video memory first draws
// everything the beam has passed.
#include <algorithm>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "output/draw_device.h"

int32_t TZXSpectrum48::ScreenEndTact(bool to_end_of_frame) const {
  const int32_t last = TactsPerLine * 256;
  if (to_end_of_frame) return last;
  const int32_t now = std::min(Cpu->LocalTacts, last);
  return now > ScreenStartTact ? now : -1;
}

void TZXSpectrum48::UpdateScreen(bool to_end_of_frame) {
  const int32_t end = ScreenEndTact(to_end_of_frame);
  if (end < 0) return;
  DrawTact = std::max(DrawTact, ScreenStartTact);
  if (DrawTact < end) DrawScreenBytes(DrawTact, end);
  DrawTact = std::max(DrawTact, end);
}

void TZXSpectrum48::DrawScreenBytes(int32_t from, int32_t to) {
  TEmSurface& surface = *Display()->MainSurface();
  if (surface.Width() < 256 || surface.Height() < 192) return;
  const uint8_t* memory = Ram->Data();
  const int32_t block = Ram->Size();
  // A screen offset restored from a document is checked on load; this keeps
  // every fetch inside the block whatever happens.
  if (ScreenMode < 0 || ScreenMode + 0x1B00 > block) return;
  const uint8_t* pixels = memory + ScreenMode;
  const uint8_t* attributes = pixels + 0x1800;
  int32_t t = from;
  while (t < to) {
    const int32_t line = t / TactsPerLine - FirstScreenLine;
    const int32_t column = t % TactsPerLine - 48;
    if (line < 0) {
      t = FirstScreenLine * TactsPerLine + 48;
      continue;
    }
    if (line >= 192) break;
    if (column < 0) {
      t -= column;
      continue;
    }
    if (column >= 32) {
      t += TactsPerLine - column;
      continue;
    }
    const int32_t last = std::min<int32_t>(32, column + (to - t));
    const uint8_t* row = pixels + (line & 7) * 256 + (line & 0x38) * 4 + (line & 0xC0) * 32;
    const uint8_t* attribute_row = attributes + (line / 8) * 32;
    for (int32_t c = column; c < last; ++c) {
      const uint8_t attribute = attribute_row[c];
      const uint8_t bright = (attribute & 0x40) >> 3;
      uint8_t ink = (attribute & 7) | bright;
      uint8_t paper = ((attribute >> 3) & 7) | bright;
      if (FlashState && (attribute & 0x80)) std::swap(ink, paper);
      surface.PutPixels8(c * 8, line, ink, paper, row[c]);
    }
    t += last - column;
  }
}
