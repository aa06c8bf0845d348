// The Profi's two pictures: the normal screen, or 512 x 240 with pixels in
// the 8000h window and attributes in the 4000h window.
#include "chips/memory/memory.h"
#include "machines/spectrum/profi1024k.h"
#include "output/draw_device.h"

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
    const int32_t r = y / 8;
    const int32_t line = (r & 7) * 32 + (r / 8) * 2048 + (y & 7) * 256;
    for (int32_t k = 0; k < 64; ++k) {
      const int32_t o = line + k / 2 + ((k & 1) ? 0 : 8192);
      const uint8_t attribute = attributes[o];
      surface.PutPixels8(k * 8, y, static_cast<uint8_t>((attribute & 7) + 8),
                         static_cast<uint8_t>(((attribute >> 3) & 7) + 8), pixels[o]);
    }
  }
}
