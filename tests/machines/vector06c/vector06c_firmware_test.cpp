// The Vector-06C on its real firmware and test programs: what the screen
// says, and documents that go on like a straight run.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/glyph_recogniser.h"
#include "tests/machines/vector06c/vector06c_support.h"

namespace {

std::string ProgramPath(const std::string& name) { return TestDataFile("programs/vector/" + name); }

// The digits a test program carries: 16 glyphs for "0".."F", eight bytes
// each, stored from the bottom row up, as the program copies them to the
// screen. The top row of each cell is left out: it holds a separator dot,
// the first cells of the row are where bord2.rom's last palette stripe ends
// (28 tacts into the first picture line) and where scrltst2.rom writes its
// counter's top row.
constexpr int32_t GlyphRows = 7;
TGlyphRecogniser ProgramFont(const std::string& name, size_t offset) {
  const std::vector<uint8_t> file = ReadWholeFile(ProgramPath(name));
  TGlyphRecogniser font(8, GlyphRows);
  const char* const digits = "0123456789ABCDEF";
  for (size_t g = 0; g < 16 && offset + (g + 1) * 8 <= file.size(); ++g) {
    uint8_t rows[GlyphRows];
    for (size_t y = 0; y < GlyphRows; ++y) rows[y] = file[offset + g * 8 + 6 - y];
    font.AddGlyph(rows, std::string(1, digits[g]));
  }
  return font;
}

// The top text row: 32 cells of 8 pixels, each pixel two surface pixels wide.
std::string TopTextRow(TVector06C& machine, const TGlyphRecogniser& font) {
  const std::vector<std::string> lines = font.ReadSurface(
      *machine.Display()->MainSurface(),
      {.Left = 64, .Top = 17, .Columns = 32, .Rows = 1, .PixelWidth = 2, .PixelHeight = 1});
  return lines.empty() ? std::string() : lines[0];
}

}  // namespace

TEST(Vector06CFirmware, BootLoaderShowsItsTitle) {
  const TRunResult run = RunVarnix("--machine Vector/Vector06C.cfg --frames 50 --print-screen");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_NE(run.Output.find("ВЕКТОР-06Ц"), std::string::npos) << run.Output;
  const TRunResult loader24 = RunVarnix("--machine Vector/Vector06C.cfg --monitor 2 --frames 50 --print-screen");
  EXPECT_NE(loader24.Output.find("ВЕКТОР-06Ц.23"), std::string::npos) << loader24.Output;
}

TEST(Vector06CFirmware, BasicFromTheRomDividesEightByTwo) {
  // F3 held at power-on loads BASIC from the ROM disk; F12 starts it; Alt
  // (RUS/LAT) switches its keyboard to Latin letters.
  const TRunResult run = RunVarnix(
      "--machine Vector/Vector06C.cfg --monitor 1 --keys 0:down:F3,50:up:F3,300:down:F12,302:up:F12,"
      "380:down:18,384:up:18 --type 'PRINT 8/2\\n' --type-at 400 --frames 700 --until-text ' 4' --print-screen");
  EXPECT_EQ(run.Code, 0) << run.Output;
  EXPECT_NE(run.Output.find("BASIC V(2.5)"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find("PRINT 8/2\n 4\n"), std::string::npos) << run.Output;
}

TEST(Vector06CFirmware, TestProgramsShowTheirDigitRow) {
  struct TCase {
    const char* Name;
    size_t FontOffset;  // of the glyph "0" in the file
  };
  for (const TCase& c : {TCase{"bord2.rom", 0x6F}, TCase{"scrltst2.rom", 0x1FC}}) {
    SCOPED_TRACE(c.Name);
    TVectorBench bench;
    ASSERT_TRUE(bench.Open(ProgramPath(c.Name)));
    EXPECT_EQ(bench.Machine->Memory()->GetByte(0x0100), ReadWholeFile(ProgramPath(c.Name))[0]);
    bench.Run(60);
    EXPECT_EQ(TopTextRow(*bench.Machine, ProgramFont(c.Name, c.FontOffset)), "0123456789ABCDEF0123456789ABCDEF");
  }
}

TEST(Vector06CFirmware, BorderTestShowsStripesClearedByTheModeWrite) {
  TVectorBench bench;
  ASSERT_TRUE(bench.Open(ProgramPath("brdtestx.rom")));
  bench.Run(60);
  const TEmSurface& surface = *bench.Machine->Display()->MainSurface();
  // The left border, line by line: runs of eight coloured lines, each
  // followed by eight black ones (the last by the black rest of the frame).
  std::vector<std::pair<uint8_t, int>> runs;
  for (int32_t y = 0; y < surface.Height(); ++y) {
    const uint8_t colour = surface.ScanLine(y)[0];
    if (runs.empty() || runs.back().first != colour)
      runs.emplace_back(colour, 1);
    else
      ++runs.back().second;
  }
  int stripes = 0;
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    if (runs[i].first != 0 && runs[i].second == 8 && runs[i + 1].first == 0 && runs[i + 1].second >= 8) ++stripes;
  EXPECT_EQ(stripes, 8);
}

TEST(Vector06CFirmware, TimerAndBasisTestsRunFor1600Frames) {
  for (const char* name : {"testtp.rom", "bazis.rom"}) {
    SCOPED_TRACE(name);
    TVectorBench bench;
    ASSERT_TRUE(bench.Open(ProgramPath(name)));
    bench.Run(1600);
    EXPECT_FALSE(bench.Machine->ROMActive);
    // Still inside the program or its data, and the picture is not blank.
    const TEmSurface& surface = *bench.Machine->Display()->MainSurface();
    std::set<uint8_t> colours;
    for (int32_t y = 16; y < 272; ++y)
      for (int32_t x = 64; x < 576; ++x) colours.insert(surface.ScanLine(y)[x]);
    EXPECT_GE(colours.size(), 2u);
    EXPECT_TRUE(bench.Host.Messages.empty());
  }
}

TEST(Vector06CFirmware, DocumentsGoOnLikeAStraightRun) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TVectorBench bench;
    ASSERT_TRUE(bench.Open(ProgramPath("testtp.rom")));
    bench.Run(100);
    // Something for the RAM disk to carry.
    for (int32_t i = 0; i < 256; ++i) bench.Machine->RAMDisk()->SetByte(0x30000 + i * 7, static_cast<uint8_t>(i));
    TMemoryStream saved;
    if (binary) {
      TQrBinaryWriter writer(&saved);
      bench.Emulator->Document.SaveTo(writer);
    } else {
      TQrTextWriter writer(&saved);
      bench.Emulator->Document.SaveTo(writer);
    }
    bench.Run(50);

    TVectorBench loaded;
    TMemoryStream in(saved.Bytes());
    if (binary) {
      TQrGroupBinaryReader reader(&in);
      loaded.Emulator->Document.LoadFrom(reader);
    } else {
      TQrGroupTextReader reader(&in);
      loaded.Emulator->Document.LoadFrom(reader);
    }
    auto* machine = dynamic_cast<TVector06C*>(loaded.Emulator->Document.Machine());
    ASSERT_NE(machine, nullptr);
    machine->Sound()->Setup(44100, 44100 / 50);
    loaded.Driver.Unbind();
    loaded.Driver.Bind(machine, nullptr, nullptr);
    EXPECT_TRUE(std::equal(machine->RAMDisk()->Data(), machine->RAMDisk()->Data() + TVector06C::RamDiskSize,
                           bench.Machine->RAMDisk()->Data()));
    loaded.Run(50);

    TIntel8080& a = *bench.Machine->Processor();
    TIntel8080& b = *machine->Processor();
    EXPECT_EQ(a.PC, b.PC);
    EXPECT_EQ(a.SP, b.SP);
    EXPECT_EQ(a.GetPSW(), b.GetPSW());
    EXPECT_EQ(a.GetBC(), b.GetBC());
    EXPECT_EQ(a.GetDE(), b.GetDE());
    EXPECT_EQ(a.GetHL(), b.GetHL());
    EXPECT_EQ(a.TotalTacts(), b.TotalTacts());
    const TEmSurface& p = *bench.Machine->Display()->MainSurface();
    const TEmSurface& q = *machine->Display()->MainSurface();
    int32_t differing = 0;
    for (int32_t y = 0; y < p.Height(); ++y)
      for (int32_t x = 0; x < p.Width(); ++x) differing += p.ScanLine(y)[x] != q.ScanLine(y)[x];
    EXPECT_EQ(differing, 0);
  }
}
