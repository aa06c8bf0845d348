/*
 * Checks palette text parsing and storage, palette files in raw and JASC-PAL text form, and the
 * convolution filters behind the picture distorter. The helpers build byte buffers from text, a
 * colour ramp and per-process temporary paths. The palette tests expect reads to stop at the
 * colours asked for, and a malformed text file to throw an error naming the format while leaving
 * the target colours untouched. The distorter tests trace single pixels through known kernels to
 * pin down edge handling, truncation and wrapping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/errors.h"
#include "framework/stream.h"
#include "output/distorter.h"
#include "output/em_palettes.h"
#include "output/palette_file.h"

namespace {

// Copies each character as one byte, so expected file contents can be written as string literals
// with their CR LF endings.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Gives n distinct colours; each component stays within 0..255 for the sixteen used here, e.g. i =
// 15 gives {105, 240, 196}.
std::vector<TRgb> Ramp(size_t n) {
  std::vector<TRgb> colours;
  for (size_t i = 0; i < n; ++i) colours.push_back({uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 13 + 1)});
  return colours;
}

// The process id in the name keeps two test processes from writing the same file.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("varnix_") + std::to_string(getpid()) + "_" + name)).string();
}

}  // namespace

TEST(EmPalettes, ColourText) {
  struct Case {
    const char* text;
    std::vector<TRgb> colours;
  } cases[] = {
      {"FF0000,00ff00", {{255, 0, 0}, {0, 255, 0}}},
      {"000000,FFFFFF,12345", {{0, 0, 0}, {255, 255, 255}}},  // a five-digit group ends it
      {"102030,GG0000,FFFFFF", {{0x10, 0x20, 0x30}}},        // a bad group ends it
      {"", {}},
      {"ABCDEF", {{0xAB, 0xCD, 0xEF}}},
  };
  // Parsing is expected to stop at the first group that is not six hex digits and keep the colours
  // read before it.
  for (const Case& c : cases) EXPECT_EQ(TEmPalettes::ParseColorText(c.text), c.colours) << c.text;
  std::string many;
  // Three hundred valid groups are given, and the result is expected to stop at 256 colours.
  for (int i = 0; i < 300; ++i) many += "010203,";
  EXPECT_EQ(TEmPalettes::ParseColorText(many).size(), 256u);
}

// A second SetCustom is expected to replace the custom palette rather than add another, so the
// count stays at the added one plus one custom.
TEST(EmPalettes, OneCustomPaletteAtMost) {
  TEmPalettes palettes;
  palettes.Add("SPaletteColour", "FF0000");
  palettes.SetCustom({{1, 2, 3}});
  palettes.SetCustom({{4, 5, 6}});
  ASSERT_EQ(palettes.Count(), 2);
  EXPECT_EQ(palettes.Get(1).Name, "SCustom");
  EXPECT_EQ(palettes.Get(1).Colors, (std::vector<TRgb>{{4, 5, 6}}));
}

TEST(PaletteFile, RoundTripsAreIdentical) {
  const std::vector<TRgb> colours = Ramp(16);
  for (TPaletteFormat format : {TPaletteFormat::Raw, TPaletteFormat::Text}) {
    std::string path = TempPath(format == TPaletteFormat::Raw ? "raw.pal" : "jasc.pal");
    SavePaletteFile(path, colours, format);
    std::vector<uint8_t> first = ReadWholeFile(path);
    // Saving what was loaded must reproduce the first file byte for byte, whether the file was
    // read by its own format or by detection.
    for (TPaletteFormat read_as : {format, TPaletteFormat::Detect}) {
      std::vector<TRgb> loaded(16);
      LoadPaletteFile(path, loaded, read_as);
      EXPECT_EQ(loaded, colours);
      SavePaletteFile(path, loaded, format);
      EXPECT_EQ(ReadWholeFile(path), first);
    }
    std::filesystem::remove(path);
  }
  // Text form is a header line, version 0100, the count, then one "R G B" line per colour, each
  // ended by CR LF; raw form is just three bytes per colour.
  EXPECT_EQ(WritePalette({{1, 2, 3}}, TPaletteFormat::Text),
            Bytes("JASC-PAL\r\n0100\r\n1\r\n1 2 3\r\n"));
  EXPECT_EQ(WritePalette({{1, 2, 3}}, TPaletteFormat::Raw), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PaletteFile, ReadsAtMostTheColoursAskedFor) {
  std::string text = "JASC-PAL\r\n0100\r\n300\r\n";
  for (int i = 0; i < 300; ++i) text += std::to_string(i % 256) + " 0 0\r\n";
  // The text claims 300 colours, but only as many as the vector holds are read, and the vector's
  // size never changes.
  std::vector<TRgb> colours(16, {9, 9, 9});
  ReadPalette(Bytes(text), colours, TPaletteFormat::Detect);
  // The sixteenth colour line has red 15 % 256 = 15.
  EXPECT_EQ(colours[15], (TRgb{15, 0, 0}));
  EXPECT_EQ(colours.size(), 16u);

  std::vector<TRgb> raw(4, {9, 9, 9});  // seven bytes: two whole colours
  // With no JASC header, detection takes the bytes as raw; the seventh byte is not a whole colour
  // and is dropped.
  ReadPalette({1, 2, 3, 4, 5, 6, 7}, raw, TPaletteFormat::Detect);
  EXPECT_EQ(raw, (std::vector<TRgb>{{1, 2, 3}, {4, 5, 6}, {9, 9, 9}, {9, 9, 9}}));

  std::vector<TRgb> short_text(4, {9, 9, 9});  // fewer lines than counted: fewer entries
  // Plain LF line ends are accepted; the single colour line fills entry 0 and the rest keep their
  // old values.
  ReadPalette(Bytes("JASC-PAL\n0100\n4\n1 2 3\n"), short_text, TPaletteFormat::Text);
  EXPECT_EQ(short_text[0], (TRgb{1, 2, 3}));
  EXPECT_EQ(short_text[1], (TRgb{9, 9, 9}));
}

TEST(PaletteFile, MalformedTextGivesAClearErrorAndKeepsTheColours) {
  const char* cases[] = {
      "JASC-PAL\r\n0100\r\n",                      // no count
      "JASC-PAL\r\n0100\r\nmany\r\n",              // count is not a number
      "JASC-PAL\r\n0100\r\n-3\r\n",                // negative count
      "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 x 6\r\n",  // a component is not a number
      "JASC-PAL\r\n0100\r\n1\r\n1 2\r\n",          // two numbers
      "JASC-PAL\r\n0100\r\n1\r\n1 2 300\r\n",      // out of range
      "JASC-PAL\r\n",                              // ends in the header
  };
  for (const char* text : cases) {
    // Each case starts from {7, 7, 7}, so the check after the try shows a failed read wrote
    // nothing, not even colours parsed before the bad line.
    std::vector<TRgb> colours(2, {7, 7, 7});
    try {
      ReadPalette(Bytes(text), colours, TPaletteFormat::Text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EEmulatorError& error) {
      EXPECT_NE(std::string(error.what()).find("JASC-PAL"), std::string::npos) << error.what();
    }
    EXPECT_EQ(colours, (std::vector<TRgb>(2, {7, 7, 7}))) << text;
  }
  std::string path = TempPath("bad.pal");
  // Twenty is the exact length of the text, so no terminating zero reaches the file.
  WriteWholeFile(path, "JASC-PAL\r\n0100\r\nxx\r\n", 20);
  std::vector<TRgb> colours(2);
  try {
    LoadPaletteFile(path, colours, TPaletteFormat::Detect);
    ADD_FAILURE();
  } catch (const EEmulatorError& error) {
    // A failure loading from disk must name the path as well as the format.
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
  }
  std::filesystem::remove(path);
  // The file was just removed, so even raw reading, which takes any bytes, must fail.
  EXPECT_THROW(LoadPaletteFile(path, colours, TPaletteFormat::Raw), EEmulatorError);  // missing file
}

TEST(Distorter, BuiltInFilters) {
  TFilters filters;
  // Sixteen built-in filters, in a fixed order that the indexes below rely on.
  ASSERT_EQ(filters.Count(), 16);
  EXPECT_EQ(filters.Get(0).Name, "Blur High");
  EXPECT_EQ(filters.Get(15).Name, "Water-Color Oblique");
  // "Texture" has a blank before its sixteenth weight; it parses all the same.
  EXPECT_EQ(filters.Get(13).Name, "Texture");
  // The 25 weights fill a 7 by 7 matrix inside a zero outer ring: weight k goes to row 1 + k / 5,
  // column 1 + k % 5, so weight 15 lands at [4][1] and weight 16 at [4][2].
  EXPECT_EQ(filters.Get(13).Matrix[1 + 15 / 5][1 + 15 % 5], 0);
  EXPECT_EQ(filters.Get(13).Matrix[1 + 16 / 5][1 + 16 % 5], -1);
  EXPECT_EQ(filters.Get(14).Matrix, filters.Get(12).Matrix);  // "Tint Sharp" = "Sharpen Medium"
  // Fewer than 25 weights, or one that is not a number, yields no filter at all.
  EXPECT_FALSE(TFilters::Parse("Short", "1,2,3").has_value());
  EXPECT_FALSE(TFilters::Parse("Bad", "0,0,0,0,0,0,0,0,0,0,0,0,x,0,0,0,0,0,0,0,0,0,0,0,0").has_value());
  EXPECT_EQ(filters.Get(0).Matrix[0][0], 0);  // the outer ring stays 0
  // Weight k = 5 of "Blur High" sits at [2][1].
  EXPECT_EQ(filters.Get(0).Matrix[2][1], 1);
}

TEST(Distorter, EdgeDetectOnFlatAndOnAnEdge) {
  TEmSurface picture;
  picture.SetSize(8, 4, 8);
  picture.Palette[1] = 0x808080;
  picture.Palette[2] = 0xFFFFFF;
  picture.Fill(1);
  TDistorter distorter;
  distorter.SelectFilter(2);  // "Edge Detect": 4 in the middle, -1 on four sides, divisor 8
  distorter.Apply(picture);
  EXPECT_EQ(distorter.Output().GetPixel(4, 2), 0u);  // flat inside
  // At the picture's edge the black margin counts: (4 - 3) * 128 / 8 = 16.
  EXPECT_EQ(distorter.Output().GetPixel(4, 0), 0x101010u);
  picture.Fill(0);
  picture.SetPixel(3, 1, 2);
  distorter.Apply(picture);
  EXPECT_EQ(distorter.Output().GetPixel(3, 1), 0x7F7F7Fu);  // 4 * 255 / 8 = 127
  // Results are not clamped at 0: the negative sum is truncated toward zero and wraps per channel.
  EXPECT_EQ(distorter.Output().GetPixel(4, 1), 0xE1E1E1u);  // -255 div 8 = -31, wrapped to 225
  // Two columns from the white pixel lies beyond the reach of this kernel's one-pixel neighbours,
  // so it stays black.
  EXPECT_EQ(distorter.Output().GetPixel(5, 1), 0u);
}

TEST(Distorter, WeightsApplyAtMirroredColumnsAndDirectRows) {
  TEmSurface picture;
  picture.SetSize(5, 5, 32);
  picture.SetPixel(2, 2, 0x0000FF);
  TDistorter distorter;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) distorter.SetCell(i, j, 0);
  distorter.SetCell(4, 2, 1);  // horizontal offset 3 - 4 = -1, vertical offset 2 - 3 = -1
  distorter.SetCell(9, 0, 5);  // outside: ignored
  distorter.Apply(picture);
  // With both offsets -1, output (3, 3) takes input (2, 2) times weight 1, so its blue 0xFF passes
  // through unchanged.
  EXPECT_EQ(distorter.Output().GetPixel(3, 3), 0xFFu);  // reads (2, 2)
  // Output (2, 2) reads input (1, 1), which is black.
  EXPECT_EQ(distorter.Output().GetPixel(2, 2), 0u);
}
