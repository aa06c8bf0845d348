#include <gtest/gtest.h>

#include <set>

#include "machines/spectrum/zx_spectrum128.h"
#include "output/draw_device.h"
#include "tests/machines/spectrum/zx_test_support.h"

namespace {

struct TModelStart {
  const char* Description;
  int32_t FrameTacts;
  const char* Line;
  int Row;
  int Frames = 200;
};

std::ostream& operator<<(std::ostream& out, const TModelStart& model) { return out << model.Description; }

class ZXModelStart : public testing::TestWithParam<TModelStart> {};

}  // namespace

// Each model reaches its firmware's first screen, read back from its screen memory.
TEST_P(ZXModelStart, ShowsTheFirmwareScreen) {
  const TModelStart& model = GetParam();
  TZXBench bench(model.Description);
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), model.FrameTacts);
  bench.Run(model.Frames);
  auto lines = bench.Machine->ScreenText();
  EXPECT_EQ(lines[static_cast<size_t>(model.Row)], model.Line) << JoinLines(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ZXModelStart,
    testing::Values(TModelStart{"ZX/Spectrum128.cfg", 70908, "       ?128 BASIC   ?", 9},
                    TModelStart{"ZX/Spectrum128.cfg", 70908, "\xC2\xA9 1986 Sinclair Research Ltd", 23},
                    TModelStart{"ZX/SpectrumPlus2.cfg", 70908, "\xC2\xA9" "1986, \xC2\xA9" "1982 Amstrad Consumer", 22},
                    TModelStart{"ZX/SpectrumPlus2A.cfg", 70908, "       ?+3 BASIC    ?", 9},
                    TModelStart{"ZX/SpectrumPlus3.cfg", 70908, "\xC2\xA9" "1982, 1986, 1987 Amstrad Plc.", 22},
                    TModelStart{"ZX/SpectrumPlus3E.cfg", 70908, "       ?48 BASIC    ?", 11},
                    TModelStart{"ZX/SpectrumPlus4.cfg", 69888, "\xC2\xA9 1982 Sinclair Research Ltd", 23},
                    TModelStart{"ZX/Pentagon512.cfg", 71680, "       ?TR-DOS      ?", 12},
                    TModelStart{"ZX/Scorpion256.cfg", 70908, "  1992-94  Scorpion ZS 256", 23, 400},
                    TModelStart{"ZX/Scorpion256.cfg", 70908, "       ?128 TR-DOS  ?", 8, 400},
                    TModelStart{"ZX/ATMTurbo1.cfg", 70000, "\xC2\xA9 1982 Sinclair Research Ltd", 23}));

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
