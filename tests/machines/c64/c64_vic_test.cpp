// The video chip alone, on a RAM and character ROM of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/c64/vic.h"
#include "output/em_surface.h"

namespace {

class TVICBench : public TMachine {
 public:
  TVICBench() {
    Vic = CreateDevice<TVIC>("VIC");
    Surface.SetSize(TVIC::Width, TVIC::Height, 8);
    Vic->Ram = Ram.data();
    Vic->CharRom = Chars.data();
    Vic->Surface = &Surface;
    Vic->Reset();
  }
  const char* ClassName() const override { return "TVICBench"; }

  // The usual text screen: 40 columns, rows from line 51, screen at 0400h,
  // glyphs from the ROM's upper-case half.
  void TextScreen() {
    Vic->Write(TVIC::Control1, 0x1B);
    Vic->Write(TVIC::Control2, 0x08);
    Vic->Write(TVIC::MemorySetup, 0x14);
  }
  void RunLines(int lines) {
    for (int i = 0; i < lines; ++i) Vic->LineStep();
  }
  void RunToLine(int line) {
    while (Vic->Raster != line) Vic->LineStep();
  }
  uint8_t Pixel(int x, int raster) const { return Surface.ScanLine(raster - TVIC::FirstShownLine)[x]; }

  std::array<uint8_t, 65536> Ram{};
  std::array<uint8_t, 4096> Chars{};
  TEmSurface Surface;
  TVIC* Vic;
};

}  // namespace

TEST(C64VIC, RasterCompareWrittenForTheCurrentLineFlagsAtOnce) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  vic.Write(TVIC::InterruptMask, 0x01);
  bench.RunToLine(57);
  EXPECT_FALSE(vic.Requesting());
  vic.Write(TVIC::RasterLine, 57);
  EXPECT_TRUE(vic.Requesting());
  EXPECT_EQ(vic.Read(TVIC::InterruptFlags), 0x81 | 0x70);
  // Acknowledged, the same value written again is no new compare.
  vic.Write(TVIC::InterruptFlags, 0x01);
  EXPECT_FALSE(vic.Requesting());
  vic.Write(TVIC::RasterLine, 57);
  EXPECT_FALSE(vic.Requesting());
  // The beam reaching the line flags it; bit 8 of the line is in register 11h.
  vic.Write(TVIC::Control1, 0x80);
  vic.Write(TVIC::RasterLine, 0x05);
  bench.RunToLine(0x104);
  EXPECT_FALSE(vic.Requesting());
  bench.RunLines(1);
  EXPECT_TRUE(vic.Requesting());
  EXPECT_EQ(vic.Read(TVIC::Control1) & 0x80, 0x80);
  EXPECT_EQ(vic.Read(TVIC::RasterLine), 0x05);
  // A masked flag is kept but asks for nothing until it is enabled.
  vic.Write(TVIC::InterruptMask, 0);
  EXPECT_FALSE(vic.Requesting());
  EXPECT_EQ(vic.Read(TVIC::InterruptFlags) & 0x8F, 0x01);
  vic.Write(TVIC::InterruptMask, 1);
  EXPECT_TRUE(vic.Requesting());
}

TEST(C64VIC, RegistersReadWithTheirUnusedBitsSet) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  struct TCase {
    uint8_t Reg, Written, Read;
  };
  const TCase cases[] = {
      {0x16, 0x08, 0xC8}, {0x18, 0x14, 0x15}, {0x1A, 0x0F, 0xFF}, {0x20, 0x0E, 0xFE},
      {0x2E, 0x03, 0xF3}, {0x2F, 0x12, 0x12}, {0x00, 0xAB, 0xAB},
  };
  for (const TCase& c : cases) {
    vic.Write(c.Reg, c.Written);
    EXPECT_EQ(vic.Read(c.Reg), c.Read) << "register " << int(c.Reg);
    EXPECT_EQ(vic.Read(static_cast<uint8_t>(c.Reg + 0x40)), c.Read) << "mirror of " << int(c.Reg);
  }
  // The collision registers clear when read.
  vic.Registers[0x1E] = 0x05;
  EXPECT_EQ(vic.Read(0x1E), 0x05);
  EXPECT_EQ(vic.Read(0x1E), 0x00);
}

TEST(C64VIC, MemorySetupFollowsRegister18AndTheBank) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  struct TCase {
    uint8_t Setup;
    uint16_t Bank;
    int32_t Video;
    uint16_t Chars;
    bool LowerCase;
  };
  const TCase cases[] = {
      {0x14, 0x0000, 0x0400, 0x1000, false},
      {0x16, 0x0000, 0x0400, 0x1800, true},
      {0x1C, 0x0000, 0x0400, 0x3000, false},
      {0x14, 0x4000, 0x4400, 0x5000, false},
      {0xF2, 0xC000, 0xFC00, 0xC800, true},
  };
  for (const TCase& c : cases) {
    vic.Write(TVIC::MemorySetup, c.Setup);
    vic.SetBank(c.Bank);
    EXPECT_EQ(vic.Video, c.Video);
    EXPECT_EQ(vic.CharsAddress, c.Chars);
    EXPECT_EQ(vic.LowerCaseSet(), c.LowerCase);
  }
  // The character ROM shows at 1000h-1FFFh of banks 0 and 2 only.
  bench.Chars[0x0123] = 0xC4;
  bench.Ram[0x1123] = 0x11;
  bench.Ram[0x9123] = 0x99;
  bench.Ram[0x5123] = 0x55;
  EXPECT_EQ(vic.ReadVideoMemory(0x1123), 0xC4);
  EXPECT_EQ(vic.ReadVideoMemory(0x9123), 0xC4);
  EXPECT_EQ(vic.ReadVideoMemory(0x5123), 0x55);
}

// A character row starts where the line's low three bits equal the
// vertical scroll; the horizontal scroll moves the characters right.
TEST(C64VIC, FineScrollMovesTheCharacters) {
  struct TCase {
    int ScrollY, ScrollX;
    int Raster;  // a line to look at
    int InkX;    // where its ink pixel is; -1: background only
  };
  const TCase cases[] = {
      {3, 0, 51, 20}, {3, 0, 58, 27}, {3, 5, 51, 25}, {0, 0, 51, 23}, {7, 0, 51, -1}, {7, 0, 55, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("scroll " + std::to_string(c.ScrollY) + "," + std::to_string(c.ScrollX) + " line " +
                 std::to_string(c.Raster));
    TVICBench bench;
    TVIC& vic = *bench.Vic;
    bench.TextScreen();
    vic.Write(TVIC::Control1, static_cast<uint8_t>(0x18 | c.ScrollY));
    vic.Write(TVIC::Control2, static_cast<uint8_t>(0x08 | c.ScrollX));
    vic.Write(TVIC::BorderColor, 14);
    vic.Write(TVIC::BackgroundColor, 6);
    // Screen code 1 in the first cell, colour 1; its glyph line r has bit 7 - r.
    bench.Ram[0x0400] = 1;
    vic.WriteColor(0, 1);
    for (int r = 0; r < 8; ++r) bench.Chars[8 + r] = static_cast<uint8_t>(0x80 >> r);
    bench.RunToLine(c.Raster);
    EXPECT_EQ(bench.Pixel(19, c.Raster), 14);
    for (int x = 20; x < 40; ++x) EXPECT_EQ(bench.Pixel(x, c.Raster), x == c.InkX ? 1 : 6) << "x " << x;
  }
}

TEST(C64VIC, BorderAroundTheTextWindowAndOnBlankedLines) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  bench.TextScreen();
  vic.Write(TVIC::BorderColor, 2);
  vic.Write(TVIC::BackgroundColor, 5);
  bench.RunToLine(100);
  EXPECT_EQ(bench.Pixel(19, 100), 2);
  EXPECT_EQ(bench.Pixel(20, 100), 5);
  EXPECT_EQ(bench.Pixel(339, 100), 5);
  EXPECT_EQ(bench.Pixel(340, 100), 2);
  // 38 columns: the border starts 16 pixels earlier.
  vic.Write(TVIC::Control2, 0x00);
  bench.RunLines(1);
  EXPECT_EQ(bench.Pixel(323, 101), 5);
  EXPECT_EQ(bench.Pixel(324, 101), 2);
  // With the display off, and below the window, only border.
  vic.Write(TVIC::Control1, 0x0B);
  bench.RunToLine(150);
  EXPECT_EQ(bench.Pixel(100, 150), 2);
  vic.Write(TVIC::Control1, 0x1B);
  bench.RunToLine(251);
  EXPECT_EQ(bench.Pixel(100, 250), 5);
  EXPECT_EQ(bench.Pixel(100, 251), 2);
}

TEST(C64VIC, OnlyOneFrameInNineChangesThePicture) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  bench.TextScreen();
  std::string drawn;
  for (int frame = 0; frame < 19; ++frame) {
    vic.Write(TVIC::BorderColor, static_cast<uint8_t>(frame % 15 + 1));
    bench.RunLines(TVIC::LinesPerFrame);
    drawn += bench.Pixel(0, 40) == frame % 15 + 1 ? 'D' : '.';
  }
  EXPECT_EQ(drawn, "D........D........D");
}

// A row's codes and colours are taken on its first line: later writes show
// from the next row on.
TEST(C64VIC, RowIsFetchedOnItsFirstLine) {
  TVICBench bench;
  TVIC& vic = *bench.Vic;
  bench.TextScreen();
  for (int r = 0; r < 8; ++r) bench.Chars[8 + r] = 0xFF;
  vic.WriteColor(0, 3);
  vic.WriteColor(40, 3);
  bench.RunToLine(51);
  EXPECT_EQ(vic.TextRow, 1);  // the row's next line
  bench.Ram[0x0400] = 1;
  bench.Ram[0x0428] = 1;
  bench.RunToLine(58);
  EXPECT_EQ(bench.Pixel(20, 58), 0) << "row 0 keeps the code it fetched";
  bench.RunToLine(59);
  EXPECT_EQ(bench.Pixel(20, 59), 3) << "row 1 fetched the new code";
}

TEST(C64VIC, LoadedValuesAreBroughtIntoRange) {
  TVICBench bench;
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    writer.WriteInteger("VideoX", 100000);
    writer.WriteInteger("VideoY", -7);
    writer.WriteInteger("TextRow", 99);
    writer.WriteInteger("Raster", 5000);
    writer.WriteInteger("IRQRaster", -1);
    writer.WriteInteger("ScrollX", 200);
    writer.WriteInteger("ScrollY", -3);
    writer.WriteInteger("FirstLine", 260);
    writer.WriteInteger("LastLine", 40);
    writer.WriteInteger("DisplayMode", 0x7FFF);
    writer.WriteInteger("TextCols", 64);
    writer.WriteInteger("Bank", 0x12345);
    writer.WriteInteger("Video", 0xFFFFF);
    writer.WriteInteger("Bitmap", -1);
    writer.WriteWord("CharsAddress", 0xFFFF);
    writer.WriteInteger("SkipCount", 1000);
    const std::array<uint8_t, 1024> colours = [] {
      std::array<uint8_t, 1024> c{};
      c.fill(0xFF);
      return c;
    }();
    writer.WriteBinary("Color", colours.data(), 1024);
  }
  stream.Seek(0);
  TQrGroupTextReader reader(&stream);
  TVIC& vic = *bench.Vic;
  vic.LoadState(reader);
  EXPECT_EQ(vic.VideoX, 255);
  EXPECT_EQ(vic.VideoY, -1);
  EXPECT_EQ(vic.TextRow, 7);
  EXPECT_EQ(vic.Raster, 311);
  EXPECT_EQ(vic.IRQRaster, 0x1FF);
  EXPECT_EQ(vic.ScrollX, 0);
  EXPECT_LE(vic.ScrollY, 7);
  EXPECT_EQ(vic.FirstLine, 51);
  EXPECT_EQ(vic.LastLine, 250);
  EXPECT_EQ(vic.DisplayMode, 0x70);
  EXPECT_EQ(vic.TextCols, 38);
  EXPECT_EQ(vic.Bank, 0x0000);
  EXPECT_EQ(vic.Video, 0xFC00);
  EXPECT_EQ(vic.Bitmap, 0xE000);
  EXPECT_EQ(vic.CharsAddress, 0xF800);
  EXPECT_EQ(vic.SkipCount, TVIC::DrawEvery - 1);
  EXPECT_EQ(vic.ReadColor(0), 15);
  // The chip runs on from there over a whole frame.
  bench.RunLines(2 * TVIC::LinesPerFrame);
  EXPECT_GE(vic.Raster, 0);
  EXPECT_LT(vic.Raster, TVIC::LinesPerFrame);
}
