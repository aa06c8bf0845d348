/*
 * Builds each listed Spectrum-family model from its description through TZXBench, checks its frame
 * length in tacts, runs it with bench.Run(200), then decodes its screen memory into text with the
 * model's character-set offset and compares one row with the expected line. Each entry is its own
 * test case, so one description can appear more than once to check different rows.
 */
#include <gtest/gtest.h>

#include "z80/spectrum/zx_spectrum128.h"
#include "zx_test_support.h"

namespace {

// One test case: the machine description to build, the frame length it must report, the offset
// passed to MachineScreenText, and the expected text with the row index it must appear on.
struct TModelStart {
  const char* Description;
  int32_t FrameTacts;
  int32_t Charset;  // block offset of the character set of the model's 48 BASIC page
  const char* Line;
  int Row;
};

// gtest prints a failing parameter with this, so the report names the description.
std::ostream& operator<<(std::ostream& out, const TModelStart& model) { return out << model.Description; }

class ZXModelStart : public testing::TestWithParam<TModelStart> {};

}  // namespace

// Each model reaches its firmware's first screen, read back from its screen memory.
TEST_P(ZXModelStart, ShowsTheFirmwareScreen) {
  const TModelStart& model = GetParam();
  TZXBench bench(model.Description);
  // Stops the case before the machine is dereferenced when the description could not be built.
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), model.FrameTacts);
  bench.Run(200);
  auto lines = MachineScreenText(*bench.Machine, model.Charset);
  // On a mismatch the whole decoded screen is printed, not only the row that was checked.
  EXPECT_EQ(lines[static_cast<size_t>(model.Row)], model.Line) << JoinLines(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ZXModelStart,
    testing::Values(TModelStart{"ZX/Spectrum128.cfg", 70908, 0x27D00, "       ?128 BASIC   ?", 9},
                    TModelStart{"ZX/Spectrum128.cfg", 70908, 0x27D00, "\xC2\xA9 1986 Sinclair Research Ltd", 23},
                    TModelStart{"ZX/SpectrumPlus2.cfg", 70908, 0x27D00, "\xC2\xA9" "1986, \xC2\xA9" "1982 Amstrad Consumer", 22},
                    TModelStart{"ZX/SpectrumPlus2A.cfg", 70908, 0x2FD00, "       ?+3 BASIC    ?", 9},
                    TModelStart{"ZX/SpectrumPlus3.cfg", 70908, 0x2FD00, "\xC2\xA9" "1982, 1986, 1987 Amstrad Plc.", 22},
                    TModelStart{"ZX/SpectrumPlus3E.cfg", 70908, 0x2FD00, "       ?48 BASIC    ?", 11},
                    TModelStart{"ZX/SpectrumPlus4.cfg", 69888, 0x3D00, "\xC2\xA9 1982 Sinclair Research Ltd", 23},
                    TModelStart{"ZX/Pentagon512.cfg", 71680, 0x87D00, "       ?TR-DOS      ?", 12},
                    TModelStart{"ZX/ATMTurbo1.cfg", 70000, 0x83D00, "\xC2\xA9 1982 Sinclair Research Ltd", 23}));
