// Our cartridge through the headless runner: keys held by --keys, the tone
// in the WAVE output, and runs split by a saved document.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "emulator/emulator.h"
#include "framework/stream.h"
#include "machines/coleco/coleco_vision.h"
#include "tests/machines/coleco/coleco_cartridge.h"
#include "tests/machines/coleco/coleco_test_support.h"

namespace {

// Exit status and the combined standard output and error of one runner process.
struct TRunResult {
  int Code;
  std::string Output;
};

// The command sets the data folder in the environment and passes the ROM folder before the
// caller's arguments; 2>&1 brings error text into Output so failed assertions can print it.
TRunResult RunVarnix(const std::string& arguments) {
  const std::string command = "VARNIX_DATA=" + std::string(VARNIX_BUILD_DIR) + "/data " + VarnixRunPath() +
                              " --rom-path " + RomFolder() + " " + arguments + " 2>&1";
  // Code stays -1 when popen fails or the process did not exit normally, so each test's check for
  // exit code 0 fails with the output shown.
  TRunResult result{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    // pclose is reached only after the loop has read the pipe to its end, so the child is never
    // left blocked writing.
    const int status = pclose(pipe);
    result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

// Reads a whole WAVE file as 16-bit samples and expects one channel; on a file that will not open
// it records a failure and returns an empty vector, so the size checks that follow fail instead of
// reading past the end.
std::vector<short> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  EXPECT_EQ(info.channels, 1);
  // Frames times channels is the total sample count; with one channel the two are equal.
  std::vector<short> samples(size_t(info.frames * info.channels));
  sf_read_short(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
  return samples;
}

class ColecoRunnerTest : public testing::Test {
 protected:
  // Each test gets its own temporary folder with the test cartridge written as keypad.col;
  // TearDown removes the folder together with every file the runs wrote into it.
  void SetUp() override {
    Dir = UniqueTempDir("coleco_runner");
    const std::vector<uint8_t> cartridge = coleco_cartridge::Build();
    Cartridge = Dir + "keypad.col";
    WriteWholeFile(Cartridge, cartridge.data(), cartridge.size());
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  // The screen of a saved document, loaded into a fresh emulator.
  std::vector<std::string> ScreenOf(const std::string& document) {
    // Opening the document replaces the bench's machine, so Bind is needed before Machine points
    // at the loaded one.
    TColecoBench bench;
    EXPECT_TRUE(bench.Emulator->OpenDocument(document));
    bench.Bind();
    return bench.Machine ? bench.Machine->ScreenText() : std::vector<std::string>{};
  }

  std::string Dir, Cartridge;
};

// The BIOS title screen lasts about 560 frames; from then on our program runs.
constexpr int ProgramFrames = 700;

}  // namespace

// Lines of the runner's output.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each newline found ends a line; text after the last newline is dropped, so "F\nx" gives just
  // {"F"}.
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  return lines;
}

// Matches whole lines, so the expected strings carry the leading spaces that centre the BIOS text.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(ColecoRunnerTest, BiosScreenWithoutACartridge) {
  auto run = RunVarnix("--machine ColecoVision --until-text \"1982 COLECO\" --frames 600 --print-screen");
  ASSERT_EQ(run.Code, 0) << run.Output;
  const std::vector<std::string> lines = Lines(run.Output);
  EXPECT_TRUE(HasLine(lines, "          TURN GAME OFF")) << run.Output;
  EXPECT_TRUE(HasLine(lines, "    BEFORE INSERTING CARTRIDGE"));
  EXPECT_TRUE(HasLine(lines, "       OR EXPANSION MODULE."));
  EXPECT_TRUE(HasLine(lines, "          \xC2\xA9 1982 COLECO"));
}

TEST_F(ColecoRunnerTest, TitleScreenThenTheKeypadHeldThroughKeys) {
  const std::string open = "--machine ColecoVision --open " + Cartridge;
  auto title = RunVarnix(open + " --until-text \"KEYPAD TEST\" --frames " + std::to_string(ProgramFrames) +
                         " --print-screen");
  ASSERT_EQ(title.Code, 0) << title.Output;
  EXPECT_TRUE(HasLine(Lines(title.Output), "         VARNIX PRESENTS")) << title.Output;
  EXPECT_TRUE(HasLine(Lines(title.Output), "          \xC2\xA9 2026 COLECO")) << title.Output;

  // Without --until-text all 700 frames run, past the title screen, so the first output line is
  // the program's digit; F is the keypad nibble with no key held.
  auto idle = RunVarnix(open + " --frames " + std::to_string(ProgramFrames) + " --print-screen");
  ASSERT_EQ(idle.Code, 0) << idle.Output;
  EXPECT_EQ(idle.Output.substr(0, 2), "F\n") << "our program shows the idle keypad\n" << idle.Output;

  // Both keys go down at frame 650, after the program has started; the state saved at the end is
  // then loaded by ScreenOf to show the digit survives saving.
  auto held = RunVarnix(open + " --keys 650:down:1,650:down:2 --frames " + std::to_string(ProgramFrames) +
                        " --print-screen --save-state " + Dir + "held.vx");
  ASSERT_EQ(held.Code, 0) << held.Output;
  EXPECT_EQ(held.Output.substr(0, 2), "7\n") << "keys 1 and 2 together read as 2's code\n" << held.Output;
  EXPECT_EQ(ScreenOf(Dir + "held.vx")[0], "7") << "and so does the saved document";
}

TEST_F(ColecoRunnerTest, ToneOfPeriod254InTheWaveOutput) {
  auto run = RunVarnix("--machine ColecoVision --open " + Cartridge + " --frames " + std::to_string(ProgramFrames) +
                       " --wav " + Dir + "tone.wav");
  ASSERT_EQ(run.Code, 0) << run.Output;
  const std::vector<short> samples = ReadSamples(Dir + "tone.wav");
  // 882 samples per frame is 44100 / 50, so 700 frames give 617400 samples.
  ASSERT_EQ(samples.size(), size_t(ProgramFrames) * 882);
  // The last two seconds: our program's tone.
  std::vector<size_t> rises;
  // The last 88200 samples are two seconds at 44100 Hz; a square wave rises once per period, so
  // counting rises gives its frequency, and starting this late leaves samples[i - 1] in range.
  for (size_t i = samples.size() - 2 * 44100; i < samples.size(); ++i)
    if (samples[i] > samples[i - 1]) rises.push_back(i);
  ASSERT_GT(rises.size(), 100u) << "no tone";
  // Periods between the first and the last rise divided by the samples between them, scaled to
  // seconds.
  const double hz = 44100.0 * double(rises.size() - 1) / double(rises.back() - rises.front());
  // The sound chip's tone runs at clock / (32 * period): 3579545 / 8128 is about 440.40 Hz.
  const double expected = 3579545.0 / (32 * coleco_cartridge::TonePeriod);
  EXPECT_NEAR(expected, 440.4, 0.05);
  // 0.5% of 440.4 Hz allows about 2.2 Hz of error in the measured tone.
  EXPECT_NEAR(hz, expected, expected * 0.005);
}

TEST_F(ColecoRunnerTest, SavedThenLoadedRunsLikeOneRun) {
  const std::string open = "--machine ColecoVision --open " + Cartridge;
  // Key 5 is held from frame 600 to 640 of the uninterrupted run; the split runs below must press
  // and release it at the same overall frames.
  const std::string keys = " --keys 600:down:5,640:up:5";
  // The reference run: 680 frames, the sum of the three split runs, 300 + 320 + 60.
  auto whole = RunVarnix(open + keys + " --frames 680 --screenshot " + Dir + "whole.png --wav " + Dir + "whole.wav");
  ASSERT_EQ(whole.Code, 0) << whole.Output;
  // The same split is checked once with the default binary document and once with --text.
  for (const char* form : {"", "--text"}) {
    SCOPED_TRACE(*form ? "text" : "binary");
    // Saved on the title screen and again while the tone plays and a key is held.
    auto first = RunVarnix(open + keys + " --frames 300 --wav " + Dir + "a.wav --save-state " + Dir + "a.vx " + form);
    ASSERT_EQ(first.Code, 0) << first.Output;
    // Key frames count from the start of each run: 300 here is frame 600 overall, and the third
    // run's 0 and 20 are frames 620 and 640, pressing key 5 again at the start of that run.
    auto second = RunVarnix("--load-state " + Dir + "a.vx --keys 300:down:5 --frames 320 --wav " + Dir +
                            "b.wav --save-state " + Dir + "b.vx " + form);
    ASSERT_EQ(second.Code, 0) << second.Output;
    auto third = RunVarnix("--load-state " + Dir + "b.vx --keys 0:down:5,20:up:5 --frames 60 --screenshot " + Dir +
                           "c.png --wav " + Dir + "c.wav");
    ASSERT_EQ(third.Code, 0) << third.Output;
    // The final picture must match the reference byte for byte.
    EXPECT_EQ(ReadWholeFile(Dir + "whole.png"), ReadWholeFile(Dir + "c.png"));
    std::vector<short> joined = ReadSamples(Dir + "a.wav");
    for (const char* part : {"b.wav", "c.wav"}) {
      const std::vector<short> rest = ReadSamples(Dir + part);
      joined.insert(joined.end(), rest.begin(), rest.end());
    }
    const std::vector<short> straight = ReadSamples(Dir + "whole.wav");
    ASSERT_EQ(joined.size(), straight.size());
    // The three pieces joined must equal the reference sample for sample, so no sound is lost or
    // repeated at either save.
    EXPECT_TRUE(joined == straight) << "the sound continues exactly";
  }
}
