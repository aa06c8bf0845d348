// A running BASIC program that prints and rings the bell, saved as a
// document (text and binary) and opened in a fresh emulator, goes on
// exactly as the run that was not interrupted: picture and screen in
// process, and the recorded sound through varnix-run with the same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/file_formats.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "framework/stream.h"
#include "tests/machines/bk/bk_test_support.h"

namespace {

struct TRunRecord {
  std::vector<uint64_t> Pictures;
  std::vector<std::string> Screen;
  uint16_t PC = 0;
  int64_t Tacts = 0;
};

// Folds the bytes into h by xoring each byte in and then multiplying by the fixed prime. Passing
// the previous result as h chains several buffers into one value.
uint64_t Hash(const uint8_t* bytes, size_t count, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < count; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

TRunRecord RunAndRecord(TBKBench& bench, int frames) {
  TRunRecord record;
  for (int i = 0; i < frames; ++i) {
    bench.Run(1);
    const TEmSurface& s = *bench.Machine->Display()->MainSurface();
    uint64_t h = 1469598103934665603ull;
    // Each scan line's first Width() bytes are chained into a single hash, so one 64-bit value per
    // frame stands for the whole picture.
    for (int32_t y = 0; y < s.Height(); ++y) h = Hash(s.ScanLine(y), static_cast<size_t>(s.Width()), h);
    record.Pictures.push_back(h);
  }
  record.Screen = bench.Machine->ScreenText();
  record.PC = bench.Machine->Processor()->GetPC();
  record.Tacts = bench.Machine->Processor()->TotalTacts();
  return record;
}

}  // namespace

// Each model is run with both exporters. The straight bench saves its document mid-run and then
// records 40 more frames. A second bench opens that document and records its own 40 frames. PC,
// total tacts, the per-frame picture hashes and the screen text must all match, so the run after
// saving and the run after loading cover the same stretch of emulated time.
TEST(BKState, SavedRunContinuesIdenticallyAfterLoading) {
  const std::string folder = UniqueTempDir("bk_state");
  struct TModel {
    const char* Description;
    const char* Program;
  };
  const TModel models[] = {
      {BK001001, "10 PRINT CHR$(7);I;\n20 I=I+1\n30 GOTO 10\nRUN\n"},
      {BK0011M, "10 PRINT CHR$(7);I;\n20 I=I+1\n30 GOTO 10\nRUN\n"},
  };
  for (const TModel& model : models) {
    for (const char* exporter : {"TEmulatorMainTextExporter", "TEmulatorMainBinaryExporter"}) {
      SCOPED_TRACE(std::string(model.Description) + " " + exporter);
      TBKBench straight(model.Description);
      ASSERT_NE(straight.Machine, nullptr);
      ASSERT_TRUE(straight.RunUntil("Ok", 400));
      straight.Type(model.Program);
      straight.Run(30);
      const std::string document = folder + exporter + ".vx";
      // Saving happens before RunAndRecord. The document therefore holds the state from which both
      // 40-frame records start.
      straight.Emulator->Document.Save(document, Exporters().IndexOf(exporter));
      const TRunRecord expected = RunAndRecord(straight, 40);

      TBKBench loaded(BK0010Focal);  // another machine first: the document brings its own
      ASSERT_NE(loaded.Machine, nullptr);
      // One importer opens the documents of both exporters, text and binary.
      ASSERT_TRUE(loaded.Emulator->OpenDocument(document, Importers().IndexOf("TEmulatorMainImporter")));
      loaded.Machine = dynamic_cast<TBK0010*>(loaded.Emulator->Document.Machine());
      ASSERT_NE(loaded.Machine, nullptr);
      loaded.Driver.Bind(loaded.Machine, nullptr, nullptr);
      const TRunRecord actual = RunAndRecord(loaded, 40);
      EXPECT_EQ(actual.PC, expected.PC);
      EXPECT_EQ(actual.Tacts, expected.Tacts);
      EXPECT_TRUE(actual.Pictures == expected.Pictures);
      EXPECT_EQ(actual.Screen, expected.Screen) << JoinBKLines(actual.Screen);
    }
  }
  std::filesystem::remove_all(folder);
}

namespace {

// Runs varnix-run with a fixed seed of 3 and discards its output. It returns the raw std::system
// status, and the callers expect 0.
int RunVarnix(const std::string& arguments) {
  const std::string command = VarnixRunPath() + " --data " + VARNIX_BUILD_DIR + "/data --rom-path " + RomFolder() +
                              " --seed 3 " + arguments + " >/dev/null 2>&1";
  return std::system(command.c_str());
}

}  // namespace

// The sound (and picture) of the frames after the document was saved, as
// varnix-run records them, equal those of the straight run.
TEST(BKState, SoundAndPictureAfterLoadingMatchTheStraightRun) {
  const std::string folder = UniqueTempDir("bk_state_sound");
  // The program is typed at frame 200. The doubled backslashes leave the two characters \n inside
  // the single-quoted shell text.
  const std::string program = "--type '10 PRINT CHR$(7);I;\\n20 I=I+1\\n30 GOTO 10\\nRUN\\n' --type-at 200";
  for (const char* description : {BK001001, BK0011M}) {
    for (const char* text : {"", "--text"}) {
      SCOPED_TRACE(std::string(description) + " " + text);
      const std::string straight = folder + "straight", loaded = folder + "loaded", document = folder + "mid.vx";
      // Three runs per case. The straight run covers 600 frames. A second run stops at 550 and
      // saves the state. A third run loads that state and plays the remaining 50 frames.
      ASSERT_EQ(RunVarnix(std::string("--machine ") + description + " " + program + " --frames 600 --wav " + straight +
                    ".wav --screenshot " + straight + ".bmp"),
                0);
      ASSERT_EQ(RunVarnix(std::string("--machine ") + description + " " + program + " --frames 550 --save-state " +
                    document + " " + text),
                0);
      ASSERT_EQ(RunVarnix("--load-state " + document + " --frames 50 --wav " + loaded + ".wav --screenshot " + loaded + ".bmp"),
                0);
      const std::vector<uint8_t> whole = ReadWholeFile(straight + ".wav");
      const std::vector<uint8_t> tail = ReadWholeFile(loaded + ".wav");
      ASSERT_GT(tail.size(), 44u);
      ASSERT_GT(whole.size(), tail.size());
      // The loaded WAV's data after its 44-byte header must equal the same number of bytes at the
      // end of the straight WAV. Those bytes are the last 50 of its 600 frames.
      const std::vector<uint8_t> expected(whole.end() - static_cast<std::ptrdiff_t>(tail.size() - 44), whole.end());
      const std::vector<uint8_t> actual(tail.begin() + 44, tail.end());
      EXPECT_TRUE(actual == expected);
      bool rings = false;
      // Walks the data two bytes at a time from the second pair. Any pair that differs from the
      // first pair means the signal is not flat, so identical silence cannot pass the comparison.
      for (size_t i = 2; i + 1 < actual.size(); i += 2) rings |= actual[i] != actual[0] || actual[i + 1] != actual[1];
      EXPECT_TRUE(rings) << "the bell sounds in the compared frames";
      EXPECT_TRUE(ReadWholeFile(straight + ".bmp") == ReadWholeFile(loaded + ".bmp"));
    }
  }
  std::filesystem::remove_all(folder);
}
