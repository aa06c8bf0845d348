/*
 * Runs the built command-line runner as a child process through the shell and checks its exit
 * codes, its printed output and the files it writes. RunVarnix is the single way in: it points the
 * child at the build's data folder, merges error output into what is captured, and decodes the
 * exit status. RunSpectrum adds a fixed machine description and the shared firmware folder. Each
 * test gets an emptied temporary folder from the fixture, and later runs in a test often load
 * files that earlier runs wrote there.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/stream.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {
// Exit code and all the child printed; Code stays -1 when the pipe cannot be opened or the child
// does not exit normally.
struct TRunResult {
  int Code;
  std::string Output;  // standard output and error together
};

// without_rom_path: the firmware folders of the environment are left out.
TRunResult RunVarnix(const std::string& arguments, bool without_rom_path = false) {
  // env -u drops VARNIX_ROM_PATH from the child's environment when asked, so only folders given on
  // the command line and the runner's own defaults are searched; 2>&1 sends error output into the
  // pipe so it shows in failure messages.
  std::string command = std::string(without_rom_path ? "env -u VARNIX_ROM_PATH " : "") + "VARNIX_DATA=" +
                        std::string(VARNIX_BUILD_DIR) + "/data " + VarnixRunPath() + " " + arguments + " 2>&1";
  TRunResult result{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    int status = pclose(pipe);
    // A child ended by a signal has no exit status and counts as -1, a code no test expects.
    result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::vector<short> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  // One short per sample of every channel: a 2-channel file of 1000 frames gives 2000 values,
  // compared one by one below.
  std::vector<short> samples(size_t(info.frames * info.channels));
  sf_read_short(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
  return samples;
}

std::vector<uint8_t> Bytes(const std::string& path) { return ReadWholeFile(path); }
}  // namespace

class RunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // File names are appended straight to Dir, as in Dir + "whole.png"; removing and recreating
    // the folder gives each test an empty one even if an earlier run left files there.
    Dir = UniqueTempDir("runner");
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Dir;
};

TEST_F(RunnerTest, SavedHalfwayThenLoadedRunsLikeOneRun) {
  // The reference: 100 frames in one process, giving the screenshot and sound that the split runs
  // must reproduce.
  auto whole = RunVarnix("--machine TTestComputer --frames 100 --screenshot " + Dir + "whole.png --wav " + Dir + "whole.wav");
  ASSERT_EQ(whole.Code, 0) << whole.Output;
  // One pass saves the half-way state in the default form, the other with --text; the second pass
  // overwrites the first pass's files.
  for (const char* form : {"", "--text"}) {
    auto first = RunVarnix("--machine TTestComputer --frames 50 --wav " + Dir + "first.wav --save-state " + Dir +
                           "half.vx " + form);
    ASSERT_EQ(first.Code, 0) << first.Output;
    // No --machine here: the loaded state alone must bring back the machine, so that its last
    // frame matches the single run's.
    auto second = RunVarnix("--load-state " + Dir + "half.vx --frames 50 --screenshot " + Dir + "second.png --wav " +
                            Dir + "second.wav");
    ASSERT_EQ(second.Code, 0) << second.Output;
    EXPECT_EQ(Bytes(Dir + "whole.png"), Bytes(Dir + "second.png")) << form;
    std::vector<short> joined = ReadSamples(Dir + "first.wav"), rest = ReadSamples(Dir + "second.wav");
    // The first 50 frames of sound followed by the second 50 must equal the 100-frame recording,
    // with no gap or repeated sample at the join.
    joined.insert(joined.end(), rest.begin(), rest.end());
    std::vector<short> straight = ReadSamples(Dir + "whole.wav");
    EXPECT_EQ(joined.size(), straight.size()) << form;
    EXPECT_TRUE(joined == straight) << "the sound continues exactly " << form;
  }
}

TEST_F(RunnerTest, UnknownFilesAndMachinesEndWithCodeThree) {
  WriteWholeFile(Dir + "unknown.xyz", "data", 4);
  // Exit code 3 is for a file the runner cannot use: here an unknown format, below a state naming
  // an unregistered machine class; the output carries the message identifier.
  auto unknown = RunVarnix("--machine TTestComputer --open " + Dir + "unknown.xyz");
  EXPECT_EQ(unknown.Code, 3);
  EXPECT_NE(unknown.Output.find("SFormatUndefined"), std::string::npos) << unknown.Output;

  std::string foreign = "MachineClassName = \"TNoSuchMachine\"\r\nMachineFileName = \"None.cfg\"\r\n";
  WriteWholeFile(Dir + "foreign.vx", foreign.data(), foreign.size());
  auto missing = RunVarnix("--machine TTestComputer --open " + Dir + "foreign.vx");
  EXPECT_EQ(missing.Code, 3);
  EXPECT_NE(missing.Output.find("SErrorMachineNotFound"), std::string::npos) << missing.Output;

  // Exit code 2 is for bad arguments: an option missing its value, an unknown machine and a key
  // event the parser refuses.
  EXPECT_EQ(RunVarnix("--frames").Code, 2);
  EXPECT_EQ(RunVarnix("--machine NoSuchModel").Code, 2);
  EXPECT_EQ(RunVarnix("--machine TTestComputer --keys 5:press:A").Code, 2);
}

TEST_F(RunnerTest, DebugLogTracesTheMainOperations) {
  // --home moves the folder where Debug.log is written into the test folder, so the log read below
  // comes from this run alone.
  auto run = RunVarnix("--home " + Dir + "home --machine TTestComputer --frames 2 --save-state " + Dir + "s.vx");
  ASSERT_EQ(run.Code, 0) << run.Output;
  std::ifstream in(Dir + "home/Debug.log");
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each entry is matched as a substring anywhere in the log, so their order is not checked.
  for (const char* line : {"Start logging", "Enter: TEmulator.Create", "Enter: LoadLanguages", "Enter: LoadMachines",
                           "Enter: TEmulator.SetMachineIndex(", "Enter: TEmulatorDocument.RecreateMachine(",
                           "Enter: TMachine.Create TTestComputer", "Enter: TMachine.AfterConstruction",
                           "Leave", "Finish logging"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(RunnerTest, MachineWithoutItsFirmwareNamesTheFilesAndEndsWithCodeOne) {
  fs::create_directories(Dir + "empty");
  // Only the empty folder (and the system's ROM folder, which holds no 48.rom) is searched.
  auto run = RunVarnix("--rom-path " + Dir + "empty --machine ZX/Spectrum48.cfg --frames 100 --screenshot " + Dir +
                       "black.png", true);
  EXPECT_EQ(run.Code, 1) << run.Output;
  EXPECT_NE(run.Output.find("48.rom"), std::string::npos) << run.Output;
  EXPECT_NE(run.Output.find(Dir + "empty/"), std::string::npos) << "where to put it: " << run.Output;
  EXPECT_FALSE(fs::exists(Dir + "black.png")) << "no black machine ran";
}

namespace {
// The runner on a Spectrum 48K with the shared firmware.
TRunResult RunSpectrum(const std::string& arguments) {
  return RunVarnix("--machine ZX/Spectrum48.cfg --rom-path " + RomFolder() + " " + arguments);
}

std::vector<std::string> OutputLines(const std::string& output) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text ended by a newline becomes a line: for "a\nb" the result is {"a"}, so a last line
  // without a newline is dropped.
  for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(output.substr(start, end - start));
  return lines;
}

bool HasOutputLine(const std::string& output, const std::string& line) {
  const auto lines = OutputLines(output);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
}  // namespace

TEST_F(RunnerTest, PrintsTheScreenAsText) {
  auto run = RunSpectrum("--frames 150 --print-screen");
  ASSERT_EQ(run.Code, 0) << run.Output;
  const auto lines = OutputLines(run.Output);
  // One printed line per text row of the screen, 24 in all, the last holding the start-up prompt.
  ASSERT_EQ(lines.size(), 24u) << run.Output;
  EXPECT_EQ(lines[23], "\xC2\xA9 1982 Sinclair Research Ltd") << run.Output;

  // Screens at chosen frames, each under its frame; the last one extends the run.
  auto at = RunSpectrum("--print-screen-at 150 --print-screen-at 5");
  ASSERT_EQ(at.Code, 0) << at.Output;
  const size_t early = at.Output.find("--- frame 5 ---\n"), late = at.Output.find("--- frame 150 ---\n");
  ASSERT_NE(early, std::string::npos) << at.Output;
  ASSERT_NE(late, std::string::npos) << at.Output;
  EXPECT_LT(early, late);
  // find equal to rfind means the prompt text occurs once, and the next check places it after the
  // frame 150 header, so the frame 5 screen lacks it.
  EXPECT_EQ(at.Output.find("\xC2\xA9 1982"), at.Output.rfind("\xC2\xA9 1982")) << "the prompt only on the later screens";
  EXPECT_GT(at.Output.find("\xC2\xA9 1982"), late) << at.Output;

  auto pattern = RunVarnix("--machine TTestComputer --frames 1 --print-screen");
  EXPECT_EQ(pattern.Code, 0);
  EXPECT_NE(pattern.Output.find("TTestComputer does not read its screen as text"), std::string::npos) << pattern.Output;
}

TEST_F(RunnerTest, UntilTextStopsWhenTheTextShowsOrEndsWithCodeFour) {
  auto seen = RunSpectrum("--until-text \"Sinclair Research\" --frames 500");
  EXPECT_EQ(seen.Code, 0) << seen.Output;
  const size_t at = seen.Output.find("shown after frame ");
  ASSERT_NE(at, std::string::npos) << seen.Output;
  // 18 is the length of "shown after frame ", so parsing starts at the number and stol stops at
  // the first non-digit.
  const long frame = std::stol(seen.Output.substr(at + 18));
  EXPECT_GT(frame, 10);
  EXPECT_LT(frame, 150) << "the run stopped when the prompt came";

  auto missing = RunSpectrum("--until-text \"no such text\" --frames 30 --print-screen");
  // Code 4 means the text never showed within the given frames; the screen is still printed, so
  // the output shows what was there.
  EXPECT_EQ(missing.Code, 4) << missing.Output;
  EXPECT_NE(missing.Output.find("not shown in 30 frames"), std::string::npos) << missing.Output;

  EXPECT_EQ(RunSpectrum("--until-text Sinclair").Code, 2) << "the frames to wait are needed";
}

// A script that waits for each prompt: the start-up copyright line, then,
// after typing PRINT 2+2 (P is PRINT in keyword mode), the answer. The ROM
// reads the keyboard from the frame after the one that shows the prompt.
TEST_F(RunnerTest, TypedLinesAnswerAPromptDrivenScript) {
  // The first run stops at the prompt and saves, so the second starts where the keyboard is about
  // to be read.
  auto ready = RunSpectrum("--until-text \"\xC2\xA9 1982\" --frames 500 --save-state " + Dir + "ready.vx");
  ASSERT_EQ(ready.Code, 0) << ready.Output;
  // Typing starts at frame 5 of the loaded run; the doubled backslash in the literal passes a
  // backslash and an n through the shell's double quotes to the runner.
  auto answer = RunVarnix("--load-state " + Dir + "ready.vx --rom-path " + RomFolder() +
                          " --type \"p2+2\\n\" --type-at 5 --until-text \"0 OK, 0:1\" --frames 500 --print-screen");
  ASSERT_EQ(answer.Code, 0) << answer.Output;
  // Whole lines are compared, so the answer 4 must stand alone on its row.
  EXPECT_TRUE(HasOutputLine(answer.Output, "4")) << answer.Output;
  EXPECT_TRUE(HasOutputLine(answer.Output, "0 OK, 0:1")) << answer.Output;
}
