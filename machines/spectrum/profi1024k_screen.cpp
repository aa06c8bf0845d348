// The Profi's two pictures: the normal screen, or 512 x 240 with pixels in
// the 8000h window and attributes in the 4000h window.
#include "chips/memory/memory.h"
#include "machines/spectrum/profi1024k.h"
#include "machines/spectrum/zx_character_sets.h"
#include "output/draw_device.h"

namespace {

// Offset within the page of the wide picture's byte column k (0-63) on
// pixel line y (0-239): the even columns in the page's upper half.
int32_t WideOffset(int32_t y, int32_t k) {
  const int32_t r = y / 8;
  return (r & 7) * 32 + (r / 8) * 2048 + (y & 7) * 256 + k / 2 + ((k & 1) ? 0 : 8192);
}

// The system page's font, codes 32-255, which the firmware prints the wide
// picture's texts with.
constexpr int32_t SystemFontOffset = 0x2BFC;

}  // namespace

void TProfi1024K::UpdateScreen(bool to_end_of_frame) {
  if (!(PortDFFD & 0x80)) {
    Display()->MainSurface()->SetSize(256, 192, 8);
    TZXSpectrum128::UpdateScreen(to_end_of_frame);
    return;
  }
  if (to_end_of_frame) DrawWideScreen();
}

void TProfi1024K::DrawWideScreen() {
  TEmSurface& surface = *Display()->MainSurface();
  surface.SetSize(512, 240, 8);
  ScreenMode = Banks[2];
  const uint8_t* pixels = Memory()->Data() + Banks[2];
  // The firmware keeps the colours of the wide picture in page 3Ah beside
  // pixel page 6 (38h beside page 4), whatever 4000h shows at the frame's end.
  const uint8_t* attributes = Memory()->Data() + RamPage(Banks[2] / 0x4000 + 52);
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t k = 0; k < 64; ++k) {
      const int32_t o = WideOffset(y, k);
      const uint8_t attribute = attributes[o];
      surface.PutPixels8(k * 8, y, static_cast<uint8_t>((attribute & 7) + 8),
                         static_cast<uint8_t>(((attribute >> 3) & 7) + 8), pixels[o]);
    }
  }
}

// In the wide mode, 64 x 30 cells of the pixel page.
std::vector<std::string> TProfi1024K::ScreenText() {
  if (!(PortDFFD & 0x80)) return TZXSpectrum128::ScreenText();
  const TGlyphRecogniser font = FontAt(RomOffset + SystemFontOffset, ProfiGlyphTable());
  const uint8_t* pixels = Memory()->Data() + Banks[2];
  return font.ReadCells(64, 30, [pixels](int32_t column, int32_t row, uint8_t* rows) {
    for (int32_t y = 0; y < 8; ++y) rows[y] = pixels[WideOffset(row * 8 + y, column)];
  });
}
