// Programs from PRG files on both firmware sets: hello-world, typed RUN and
// started by the program window, a raster-split fixture of ours, refused
// files, and a running program saved to documents and loaded again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cpu/mos6502/mos6510.h"
#include "framework/stream.h"
#include "machines/c64/vic.h"
#include "tests/machines/c64/c64_test_support.h"

namespace {

const char* const HelloWorld = "programs/c64/hello-world.prg";

int CountLinesWith(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = folder + name;
  WriteWholeFile(path, bytes.data(), bytes.size());
  return path;
}

// A BASIC line "10 SYS 2061" and, from 080Dh, a raster interrupt that makes
// the border red from line 100 and black from line 250. The timer interrupt
// is switched off so that nothing delays the handler.
const std::vector<uint8_t> RasterSplit = {
    0x01, 0x08,                                            // load address 0801h
    0x0B, 0x08, 0x0A, 0x00, 0x9E, '2', '0', '6', '1', 0x00,  // 10 SYS2061
    0x00, 0x00,                                            // end of the program text
    0x78,                                                  // 080D SEI
    0xA9, 0x7F, 0x8D, 0x0D, 0xDC,                          //      timer interrupts off
    0xAD, 0x0D, 0xDC,                                      //      and acknowledged
    0xA9, 0x34, 0x8D, 0x14, 0x03,                          //      IRQ vector (0314h) = 0834h
    0xA9, 0x08, 0x8D, 0x15, 0x03,
    0xA9, 0x64, 0x8D, 0x12, 0xD0,                          //      compare line 100
    0xAD, 0x11, 0xD0, 0x29, 0x7F, 0x8D, 0x11, 0xD0,        //      (bit 8 clear)
    0xA9, 0x01, 0x8D, 0x1A, 0xD0,                          //      raster interrupt on
    0x58,                                                  //      CLI
    0x60,                                                  //      RTS
    0xA9, 0x01, 0x8D, 0x19, 0xD0,                          // 0834 acknowledge
    0xAD, 0x12, 0xD0, 0xC9, 0x80,                          //      which line?
    0xB0, 0x0C,                                            //      BCS 084C
    0xA9, 0x02, 0x8D, 0x20, 0xD0,                          //      line 100: red border
    0xA9, 0xFA, 0x8D, 0x12, 0xD0,                          //      next at line 250
    0xD0, 0x0A,                                            //      BNE 0856
    0xA9, 0x00, 0x8D, 0x20, 0xD0,                          // 084C line 250: black border
    0xA9, 0x64, 0x8D, 0x12, 0xD0,                          //      next at line 100
    0x68, 0xA8, 0x68, 0xAA, 0x68, 0x40,                    // 0856 PLA TAY PLA TAX PLA RTI
};

// Machine code at C000h: the first screen cell becomes the letter A.
const std::vector<uint8_t> PokeA = {0x00, 0xC0, 0xA9, 0x01, 0x8D, 0x00, 0x04, 0x60};

}  // namespace

TEST(Commodore64, HelloWorldRunsFromItsProgramFile) {
  for (const char* set : {OriginalSet, OpenRomsSet}) {
    SCOPED_TRACE(set);
    TC64Bench bench(set);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.RunUntilLine("READY.", 600));
    ASSERT_TRUE(bench.Open(TestDataFile(HelloWorld))) << JoinLines(bench.Host.Messages);
    ASSERT_EQ(bench.Host.Windows.size(), 1u);
    std::vector<std::string> values;
    for (const TSpecialOpenFile::TLine& line : bench.Host.Windows[0])
      if (!line.Values.empty() && line.Label.rfind("SSOF", 0) == 0) values.push_back(line.Label + " " + line.Values[0]);
    EXPECT_EQ(values, std::vector<std::string>({"SSOFBeginAddress $0801", "SSOFEndAddress $0822",
                                                "SSOFBlockSize $0022", "SSOFStartAddress $0801"}));
    const uint8_t* ram = bench.Machine->Memory()->Data();
    EXPECT_EQ(ram[0x2D] | ram[0x2E] << 8, 0x0823) << "the program ends where the variables begin";
    bench.Type("run\n");
    bench.Run(120);
    const std::vector<std::string> lines = bench.Machine->ScreenText();
    EXPECT_GE(CountLinesWith(lines, "HELLO WORLD"), 22) << JoinLines(lines);
  }
}

// "Load and run" on a machine that has only just been switched on: the
// importer lets it reach its prompt first, then types RUN (or SYS).
TEST(Commodore64, LoadAndRunStartsProgramsOnAFreshMachine) {
  const std::string folder = UniqueTempDir("c64_run");
  const std::string poke = WriteFile(folder, "poke.prg", PokeA);
  for (const char* set : {OriginalSet, OpenRomsSet}) {
    SCOPED_TRACE(set);
    TC64Bench bench(set);
    ASSERT_NE(bench.Machine, nullptr);
    bench.Host.Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
    ASSERT_TRUE(bench.Open(TestDataFile(HelloWorld)));
    bench.Run(120);
    EXPECT_GE(CountLinesWith(bench.Machine->ScreenText(), "HELLO WORLD"), 22) << JoinLines(bench.Machine->ScreenText());

    TC64Bench machine_code(set);
    ASSERT_NE(machine_code.Machine, nullptr);
    machine_code.Host.Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
    ASSERT_TRUE(machine_code.Open(poke));
    machine_code.Run(60);
    const std::vector<std::string> lines = machine_code.Machine->ScreenText();
    EXPECT_EQ(machine_code.ScreenMemory()[0], 0x01) << JoinLines(lines);
    EXPECT_EQ(CountLinesWith(lines, "SYS49152"), 1) << JoinLines(lines);
  }
  std::filesystem::remove_all(folder);
}

TEST(Commodore64, RefusedProgramFilesLeaveTheMachineAlone) {
  const std::string folder = UniqueTempDir("c64_refused");
  std::vector<uint8_t> past_end = {0xF0, 0xFF};
  past_end.resize(2 + 17, 0xEE);  // FFF0h + 17 bytes passes FFFFh
  std::vector<uint8_t> fits = {0xF0, 0xFF};
  fits.resize(2 + 16, 0xEE);
  const std::string files[] = {WriteFile(folder, "past.prg", past_end), WriteFile(folder, "short.prg", {0x01, 0x08})};
  TC64Bench bench(OriginalSet);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntilLine("READY.", 600));
  bench.Emulator->SuppressMessages = false;
  const std::vector<uint8_t> before(bench.Machine->Memory()->Data(), bench.Machine->Memory()->Data() + 0x10000);
  for (const std::string& file : files) {
    bench.Host.Messages.clear();
    EXPECT_FALSE(bench.Open(file)) << file;
    EXPECT_EQ(bench.Host.Messages, std::vector<std::string>({"SFormatUndefined"}));
  }
  EXPECT_TRUE(bench.Host.Windows.empty()) << "refused before any question";
  EXPECT_TRUE(std::equal(before.begin(), before.end(), bench.Machine->Memory()->Data()));
  // The last byte of memory is still in reach.
  EXPECT_TRUE(bench.Open(WriteFile(folder, "fits.prg", fits)));
  EXPECT_EQ(bench.Machine->Memory()->GetByte(0xFFFF), 0xEE);
  std::filesystem::remove_all(folder);
}

// The handler of our raster fixture changes the border at line 100 and 250:
// the picture shows black above line 100, red below it, black again at the bottom.
TEST(Commodore64, RasterInterruptSplitsTheBorder) {
  const std::string folder = UniqueTempDir("c64_raster");
  const std::string split = WriteFile(folder, "split.prg", RasterSplit);
  for (const char* set : {OriginalSet, OpenRomsSet}) {
    SCOPED_TRACE(set);
    TC64Bench bench(set);
    ASSERT_NE(bench.Machine, nullptr);
    bench.Host.Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
    ASSERT_TRUE(bench.Open(split));
    bench.Run(60);
    const TEmSurface& picture = *bench.Machine->Display()->MainSurface();
    auto border = [&](int raster) { return picture.ScanLine(raster - TVIC::FirstShownLine)[2]; };
    EXPECT_EQ(border(40), 0);
    EXPECT_EQ(border(100), 0);
    EXPECT_EQ(border(102), 2);
    EXPECT_EQ(border(200), 2);
    EXPECT_EQ(border(250), 2);
    EXPECT_EQ(border(252), 0);
  }
  std::filesystem::remove_all(folder);
}

namespace {

struct TRunResult {
  std::vector<uint8_t> Screen, Colours, Picture;
  uint16_t PC = 0;
  int64_t Tacts = 0;
};

TRunResult RunAndRecord(TC64Bench& bench, int frames) {
  bench.Run(frames);
  TRunResult r;
  r.Screen = bench.ScreenMemory();
  r.Colours.assign(bench.Machine->VIC()->Color.begin(), bench.Machine->VIC()->Color.end());
  r.Picture = bench.Picture();
  r.PC = bench.Machine->Processor()->PC;
  r.Tacts = bench.Machine->Processor()->TotalTacts();
  return r;
}

}  // namespace

// hello-world running, saved to a text and a binary document: loaded into a
// fresh emulator it goes on exactly as the run that was not interrupted.
TEST(Commodore64, SavedRunContinuesIdenticallyAfterLoading) {
  const std::string folder = UniqueTempDir("c64_state");
  for (const char* exporter : {"TEmulatorMainTextExporter", "TEmulatorMainBinaryExporter"}) {
    SCOPED_TRACE(exporter);
    TC64Bench straight(OriginalSet);
    ASSERT_NE(straight.Machine, nullptr);
    straight.Host.Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
    ASSERT_TRUE(straight.Open(TestDataFile(HelloWorld)));
    straight.Run(47);
    const std::string document = folder + exporter + ".vx";
    straight.Emulator->Document.Save(document, Exporters().IndexOf(exporter));
    const TRunResult expected = RunAndRecord(straight, 40);

    TC64Bench loaded(OpenRomsSet);  // another machine first: the document brings its own
    ASSERT_NE(loaded.Machine, nullptr);
    ASSERT_TRUE(loaded.OpenDocument(document));
    const TRunResult actual = RunAndRecord(loaded, 40);
    EXPECT_EQ(actual.PC, expected.PC);
    EXPECT_EQ(actual.Tacts, expected.Tacts);
    EXPECT_TRUE(actual.Screen == expected.Screen);
    EXPECT_TRUE(actual.Colours == expected.Colours);
    EXPECT_TRUE(actual.Picture == expected.Picture);
    EXPECT_GE(CountLinesWith(loaded.Machine->ScreenText(), "HELLO WORLD"), 22);
  }
  std::filesystem::remove_all(folder);
}
