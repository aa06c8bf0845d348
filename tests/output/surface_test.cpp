/*
 * Checks the emulated surface: size, stride and border arithmetic, pixel access at 8 and 32 bits,
 * bit-pattern writers and glyph blits. Also the display device's clamped setters, viewport
 * clipping, frame composition and state round trip, and the renderer helpers for frame skipping,
 * mouse mapping, the speed line and settings. Table-driven tests loop over their cases and print
 * the case on failure. Several tests count OnChange calls to pin down which setters report a
 * change.
 */
#include <gtest/gtest.h>

#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/emulator_renderer.h"
#include "output/picture_file.h"

TEST(EmSurface, SizeStrideAndOrigin) {
  struct Case {
    int32_t width, height, border, bits;
    int32_t stride, size, origin, out_width, out_bits;
  } cases[] = {
      {512, 256, 0, 8, 512, 131072, 0, 512, 8},
      {256, 240, 8, 8, 272, 69632, 2184, 256, 8},
      {1, 1, 0, 8, 4, 4, 0, 1, 8},
      {3, 2, 0, 32, 12, 24, 0, 3, 32},
      {10, 10, 0, 16, 12, 120, 0, 10, 8},  // an unknown depth becomes 8 bits
      {-5, 4, -1, 8, 0, 0, 0, 0, 8},       // negative sizes become 0
  };
  // Stride is the bordered width in bytes rounded up to a multiple of 4, size is stride times
  // bordered height, and the origin is the offset of pixel (0, 0): for 256 by 240 with border 8,
  // stride 272, size 272 * 256 = 69632, origin 8 * 272 + 8 = 2184.
  for (const Case& c : cases) {
    TEmSurface s;
    s.SetSize(c.width, c.height, c.border, c.bits);
    EXPECT_EQ(s.Stride(), c.stride) << c.width;
    EXPECT_EQ(s.Size(), c.size) << c.width;
    EXPECT_EQ(s.OriginOffset(), c.origin) << c.width;
    EXPECT_EQ(s.Width(), c.out_width) << c.width;
    EXPECT_EQ(s.BitCount(), c.out_bits) << c.width;
  }
}

TEST(EmSurface, NewSizeStartsBlackAndSameSizeKeepsPixels) {
  TEmSurface s;
  s.SetSize(16, 8, 4, 8);
  s.Fill(0xAB);
  // A real resize clears every byte to 0 and raises the palette generation; an identical size
  // keeps both.
  uint32_t palette_generation = s.PaletteGeneration();
  s.SetSize(16, 8, 4, 8);  // unchanged: nothing happens
  // Border pixels were filled too, and survive the unchanged size.
  EXPECT_EQ(s.GetPixel(-4, -4), 0xABu);
  EXPECT_EQ(s.PaletteGeneration(), palette_generation);
  s.SetSize(17, 8, 4, 8);
  for (int32_t i = 0; i < s.Size(); ++i) ASSERT_EQ(s.Buffer()[i], 0) << i;
  EXPECT_GT(s.PaletteGeneration(), palette_generation);
  // 100000 squared is too large, so SetSize must throw before changing the current size.
  EXPECT_THROW(s.SetSize(100000, 100000, 8), EEmulatorError);
  EXPECT_EQ(s.Width(), 17);  // a refused size changes nothing
  s.Release();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Width(), 0);
}

TEST(EmSurface, PixelAccessAndBitWriters) {
  TEmSurface s;
  s.SetSize(16, 4, 2, 8);
  // With border 2, buffer byte 0 is the border's top-left corner.
  s.SetPixel(-2, -2, 7);  // the border is addressable
  EXPECT_EQ(s.Buffer()[0], 7);
  // The safe calls check against the picture, not the border: (16, 0) lies in the right border,
  // yet is neither written nor read.
  s.SetPixelSafe(16, 0, 9);
  s.SetPixelSafe(-1, 0, 9);
  EXPECT_EQ(s.GetPixelSafe(16, 0), 0u);
  EXPECT_EQ(s.GetPixel(16, 0), 0u);  // the border pixel past the right edge stayed untouched
  s.PutPixels8(0, 0, 1, 2, 0x81);
  s.PutPixels8Lsb(8, 0, 1, 2, 0x03);
  s.PutDoubled4(0, 1, 4, 5, 6, 7);
  s.PutQuads2(8, 1, 8, 9);
  // Traced: 0x81 taken MSB first sets x 0 and 7 to the first colour and the rest to the second;
  // 0x03 taken LSB first sets x 8 and 9; the doubled and quadrupled writers put their last colour
  // leftmost.
  const uint8_t row0[16] = {1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  const uint8_t row1[16] = {7, 7, 6, 6, 5, 5, 4, 4, 9, 9, 9, 9, 8, 8, 8, 8};
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(s.GetPixel(x, 0), row0[x]) << x;
    EXPECT_EQ(s.GetPixel(x, 1), row1[x]) << x;
  }
  TEmSurface wide;
  wide.SetSize(2, 1, 32);
  wide.SetPixel(1, 0, 0x123456);
  EXPECT_EQ(wide.GetPixel(1, 0), 0x123456u);
  EXPECT_EQ(wide.Buffer()[4], 0x56);  // bytes B, G, R, 0
}

TEST(EmSurface, GlyphBlits) {
  TEmSurface glyphs;
  glyphs.SetSize(2048, 8, 8);
  glyphs.SetPixel(65 * 8 + 1, 2, 1);  // one set pixel in cell 65
  TEmSurface screen;
  screen.SetSize(64, 32, 8);
  screen.Fill(3);
  // Positions are in cells: column 2, row 1 of 8 by 8 cells is (16, 8), so the glyph's pixel (1,
  // 2) lands at (17, 10), and clear glyph pixels are copied as 0 over the fill.
  screen.BlitGlyph(2, 1, glyphs, 65, 8, 8);
  EXPECT_EQ(screen.GetPixel(17, 10), 1u);
  EXPECT_EQ(screen.GetPixel(16, 8), 0u);
  EXPECT_EQ(screen.GetPixel(24, 8), 3u);  // outside the cell
  // The coloured blit maps set pixels to the second colour, 5, and clear ones to the first, 4.
  screen.BlitGlyphColored(0, 0, 4, 5, glyphs, 65, 8, 8);
  EXPECT_EQ(screen.GetPixel(1, 2), 5u);
  EXPECT_EQ(screen.GetPixel(0, 0), 4u);
}

TEST(DrawDevice, SettersClampAndReportChanges) {
  TDrawDevice display(nullptr, "Display");
  int changes = 0;
  display.OnChange = [&] { ++changes; };
  // Each setter clamps to its range and calls OnChange only when the stored value changes, so the
  // repeated 255 adds nothing.
  display.SetBrightness(300);
  EXPECT_EQ(display.Brightness(), 255);
  display.SetBrightness(255);  // unchanged
  display.SetContrast(-150);
  display.SetHue(101);
  display.SetSaturation(-1);
  EXPECT_EQ(display.Contrast(), -100);
  EXPECT_EQ(display.Hue(), 100);
  EXPECT_EQ(display.Saturation(), 0);
  EXPECT_EQ(changes, 4);
  display.SetColorCount(300);
  EXPECT_EQ(display.ColorCount(), 256);
  EXPECT_EQ(display.Colors.size(), 256u);
  EXPECT_EQ(changes, 4);  // the colour count does not report
  display.SelectPalette(3);  // no palettes: index 0 is stored, nothing else happens
  EXPECT_EQ(display.PaletteIndex(), 0);
  EXPECT_EQ(changes, 4);
  display.Palettes.Add("One", "112233");
  display.SelectPalette(7);  // out of range selects 0
  EXPECT_EQ(display.PaletteIndex(), 0);
  // Selecting a palette replaces Colors with that palette's entries, shrinking it from 256 to 1,
  // and reports once.
  EXPECT_EQ(display.Colors, (std::vector<TRgb>{{0x11, 0x22, 0x33}}));
  EXPECT_EQ(changes, 5);
  display.SetFrameRate(0);
  // The frame rate is kept at least 1.
  EXPECT_EQ(display.FrameRate(), 1);
}

TEST(DrawDevice, ViewportIsClippedToTheSurface) {
  TDrawDevice display(nullptr, "Display");
  display.MainSurface()->SetSize(320, 200, 8);
  struct Case {
    bool use;
    int32_t left, top, width, height;
    TRect visible;
  } cases[] = {
      {false, 5, 5, 10, 10, {0, 0, 320, 200}},
      {true, 10, 20, 100, 50, {10, 20, 110, 70}},
      {true, 300, 190, 100, 50, {300, 190, 320, 200}},  // past the right and bottom edges
      {true, -10, -5, 30, 20, {0, 0, 20, 15}},          // above and left of the picture
      {true, 400, 10, 10, 10, {320, 10, 320, 20}},      // wholly outside: empty
      {true, 10, 10, -5, 0, {10, 10, 10, 10}},          // negative size: empty
      {true, 2147483600, 0, 2147483600, 10, {320, 0, 320, 10}},
  };
  // The visible rect is the viewport intersected with the surface; e.g. -10, -5, 30, 20 ends at
  // 20, 15. An empty result keeps its clamped left and top, and the last case, whose left plus
  // width exceeds int32, must still clip to 320.
  for (const Case& c : cases) {
    display.UseViewport = c.use;
    display.ViewportLeft = c.left;
    display.ViewportTop = c.top;
    display.ViewportWidth = c.width;
    display.ViewportHeight = c.height;
    EXPECT_EQ(display.GetVisibleRect(), c.visible) << c.left << "," << c.top;
    EXPECT_EQ(display.VisibleWidth(), c.visible.Width());
  }
}

TEST(DrawDevice, ComposeFrameGoesThroughPaletteAndSkipsEmptyAreas) {
  TDrawDevice display(nullptr, "Display");
  TEmSurface& s = *display.MainSurface();
  s.SetSize(4, 3, 8);
  s.Palette[1] = 0x102030;
  s.SetPixel(2, 1, 1);
  display.UseViewport = true;
  display.ViewportLeft = 1;
  display.ViewportTop = 1;
  display.ViewportWidth = 10;  // clipped to 3 x 2
  display.ViewportHeight = 10;
  TEmSurface frame;
  // The frame is the 3 by 2 visible part at 32 bits, each index looked up in the surface palette,
  // so input (2, 1) becomes frame (1, 0).
  ComposeFrame(display, frame);
  EXPECT_EQ(frame.Width(), 3);
  EXPECT_EQ(frame.Height(), 2);
  EXPECT_EQ(frame.BitCount(), 32);
  EXPECT_EQ(frame.GetPixel(1, 0), 0x102030u);
  EXPECT_EQ(frame.GetPixel(0, 0), 0u);
  display.ViewportLeft = 9;
  // Left 9 is past the 4-wide surface, so the visible rect is empty and the frame gets width 0.
  ComposeFrame(display, frame);
  EXPECT_EQ(frame.Width(), 0);
  TEmSurface picture;
  CapturePicture(display, 2, 2, picture);  // nothing visible: a black picture
  EXPECT_EQ(picture.GetPixel(1, 1), 0u);
}

TEST(DrawDevice, StateKeysRoundTripThroughTheSetters) {
  TDrawDevice display(nullptr, "Display");
  display.Palettes.Add("A", "000000");
  display.Palettes.Add("B", "FFFFFF");
  display.SetBrightness(-20);
  display.SetContrast(30);
  display.SetHue(-40);
  display.SetSaturation(50);
  display.SelectPalette(1);
  TDrawDevice copy(nullptr, "Display");
  copy.Palettes.Add("A", "000000");
  copy.Palettes.Add("B", "FFFFFF");
  int changes = 0;
  copy.OnChange = [&] { ++changes; };
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    display.SaveState(writer);
  }
  // Keys are saved in setter order, one per line.
  EXPECT_EQ(stream.Text(), "Brightness = -20\r\nContrast = 30\r\nHue = -40\r\nSaturation = 50\r\nPaletteIndex = 1\r\n");
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  // Loading goes through the same setters, so five keys give five changes, and palette 1 copies
  // B's white into Colors.
  copy.LoadState(reader);
  EXPECT_EQ(copy.Brightness(), -20);
  EXPECT_EQ(copy.Saturation(), 50);
  EXPECT_EQ(copy.PaletteIndex(), 1);
  EXPECT_EQ(copy.Colors[0], (TRgb{255, 255, 255}));
  EXPECT_EQ(changes, 5);
}

TEST(Renderer, FrameSkippingShowsOneFrameInSkipPlusOne) {
  TFrameSkipper skipper;
  std::string shown;
  // With skip 2, two frames are dropped and the third shown; skip 0 shows every frame.
  for (int i = 0; i < 6; ++i) shown += skipper.Present(2) ? 'S' : '-';
  EXPECT_EQ(shown, "--S--S");
  EXPECT_TRUE(skipper.Present(0));
}

TEST(Renderer, MousePositionsBecomePicturePositions) {
  struct Case {
    TPictureFit fit;
    int32_t x, y, out_x, out_y;
  } cases[] = {
      {TPictureFit::Stretch, 639, 399, 319, 199},
      {TPictureFit::Stretch, 1, 1, 0, 0},
      {TPictureFit::Center, 160, 100, 0, 0},  // (640 - 320) div 2, (400 - 200) div 2
      {TPictureFit::Center, 100, 50, -60, -50},
      {TPictureFit::TopLeft, 33, 44, 33, 44},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    // Stretch scales by picture over area with truncation, so 639 * 320 / 640 = 319.5 gives 319;
    // Center subtracts the centring offsets; TopLeft keeps the position. Results outside the
    // picture are not clipped.
    AreaToPicture(c.fit, 640, 400, 320, 200, x, y);
    EXPECT_EQ(x, c.out_x);
    EXPECT_EQ(y, c.out_y);
  }
  int32_t x = 5, y = 5;
  AreaToPicture(TPictureFit::Stretch, 0, 0, 320, 200, x, y);  // a collapsed area divides by nothing
  EXPECT_EQ(x, 5);
}

TEST(Renderer, SpeedLine) {
  // The frame rate is padded to two characters and the grouped frequency to nine, so the line
  // keeps its width.
  EXPECT_EQ(SpeedLineText(50, 3494400), "FPS: 50; Frequency: 3 494 400");
  EXPECT_EQ(SpeedLineText(7, 1000), "FPS:  7; Frequency:     1 000");
  EXPECT_EQ(GroupDigits(1234567), "1 234 567");
  EXPECT_EQ(GroupDigits(999), "999");
}

TEST(Renderer, SettingsDefaultsAndClamp) {
  TRendererSettings settings;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    settings.Save(writer);
  }
  std::string text = stream.Text();
  EXPECT_EQ(text.find("Center = "), 0u);
  // Defaults are saved in a fixed order, with Center first.
  EXPECT_LT(text.find("FullScreenWidth = 640"), text.find("SkipCount = 0"));
  // Seventeen is the exact length of the text.
  TMemoryStream bad(std::string_view("SkipCount = 500\r\n").data(), 17);
  TQrGroupTextReader reader(&bad);
  settings.Load(reader);
  // SkipCount is capped at 100, and keys missing from the text keep their defaults.
  EXPECT_EQ(settings.SkipCount, 100);
  EXPECT_TRUE(settings.Stretch);
}
