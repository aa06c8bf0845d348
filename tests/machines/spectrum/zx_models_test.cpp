#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machines/spectrum/zx_spectrum128.h"
#include "output/draw_device.h"
#include "tests/machines/spectrum/zx_test_support.h"

namespace {

// A model's first screen: words that stand on given rows.
struct TModelStart {
  const char* Description;
  int32_t FrameTacts;
  int Frames;
  std::vector<std::pair<size_t, std::string>> Rows;
};

std::ostream& operator<<(std::ostream& out, const TModelStart& model) { return out << model.Description; }

class ZXModelStart : public testing::TestWithParam<TModelStart> {};

const char* const Copyright = "\xC2\xA9";

}  // namespace

// Each model reaches its firmware's first screen, read back as text with the
// font of its own firmware.
TEST_P(ZXModelStart, ShowsTheFirmwareScreen) {
  const TModelStart& model = GetParam();
  TZXBench bench(model.Description);
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), model.FrameTacts);
  bench.Run(model.Frames);
  const auto lines = bench.Machine->ScreenText();
  for (const auto& [row, words] : model.Rows) {
    ASSERT_LT(row, lines.size()) << JoinLines(lines);
    EXPECT_NE(lines[row].find(words), std::string::npos) << words << " on row " << row << "\n" << JoinLines(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ZXModelStart,
    testing::Values(
        TModelStart{"ZX/Spectrum128.cfg", 70908, 200,
                    {{7, "128"}, {8, "Tape Loader"}, {9, "128 BASIC"}, {10, "Calculator"}, {11, "48 BASIC"},
                     {12, "Tape Tester"}, {23, std::string(Copyright) + " 1986 Sinclair Research Ltd"}}},
        TModelStart{"ZX/SpectrumPlus2.cfg", 70908, 200,
                    {{8, "Tape Loader"}, {22, std::string(Copyright) + "1986, " + Copyright + "1982 Amstrad Consumer"}}},
        TModelStart{"ZX/SpectrumPlus2A.cfg", 70908, 200, {{7, "128 +2A"}, {9, "+3 BASIC"}, {23, "Drive M: available."}}},
        TModelStart{"ZX/SpectrumPlus3.cfg", 70908, 200, {{22, std::string(Copyright) + "1982, 1986, 1987 Amstrad Plc."}}},
        TModelStart{"ZX/SpectrumPlus3E.cfg", 70908, 200, {{8, "Loader"}, {11, "48 BASIC"}}},
        TModelStart{"ZX/SpectrumPlus4.cfg", 69888, 200, {{23, std::string(Copyright) + " 1982 Sinclair Research Ltd"}}},
        TModelStart{"ZX/Pentagon512.cfg", 71680, 200,
                    {{9, "128 BASIC"}, {12, "TR-DOS"}, {23, std::string(Copyright) + " 1986 Sinclair Research Ltd"}}},
        TModelStart{"ZX/Scorpion256.cfg", 70908, 400,
                    {{8, "128 TR-DOS"}, {11, "48 BASIC"}, {12, "48 TR-DOS"}, {23, "1992-94  Scorpion ZS 256"}}},
        // The wide mode's texts in the firmware's own Russian font.
        TModelStart{"ZX/Profi1024K.cfg", 70908, 200,
                    {{14, "ROM Bios"},
                     {17, "\xD0\x9F\xD0\xBE\xD0\xBB\xD0\xBD\xD1\x8B\xD0\xB9 \xD0\xBE\xD0\xB1\xD1\x8C\xD0\xB5\xD0\xBC "
                          "\xD0\x9E\xD0\x97\xD0\xA3 - 1024K"},  // "Полный обьем ОЗУ - 1024K"
                     {26, "Please wait ..."},
                     {29, "Copyright (c) by"}}},
        TModelStart{"ZX/ATMTurbo1.cfg", 70000, 200, {{23, std::string(Copyright) + " 1982 Sinclair Research Ltd"}}}));

// The Pentagon's menu enters TR-DOS through the ROM trap: its 128 editor
// maps 48 BASIC and calls 3D2Fh.
TEST(ZXModels, PentagonMenuStartsTrDos) {
  TZXBench bench("ZX/Pentagon512.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(200);
  for (int i = 0; i < 4; ++i) bench.Tap(40);  // down to the menu's TR-DOS line
  bench.Tap(13);
  bench.Run(100);
  auto lines = bench.Machine->ScreenText();
  EXPECT_EQ(lines[1], "     * TR-DOS Ver 5.03 *") << JoinLines(lines);
  EXPECT_EQ(lines[23].substr(0, 2), "A>") << JoinLines(lines);
}

// The Profi's firmware draws its start picture in the 512 x 240 mode.
TEST(ZXModels, ProfiShowsItsWidePicture) {
  TZXBench bench("ZX/Profi1024K.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(200);
  const TEmSurface& surface = *bench.Machine->Display()->MainSurface();
  ASSERT_EQ(surface.Width(), 512);
  ASSERT_EQ(surface.Height(), 240);
  std::set<uint32_t> colours;
  for (int32_t y = 0; y < 240; ++y)
    for (int32_t x = 0; x < 512; ++x) colours.insert(surface.GetPixel(x, y));
  // Black, the red, white and blue stripes of its emblem and a blue window.
  EXPECT_GE(colours.size(), 4u);
}
