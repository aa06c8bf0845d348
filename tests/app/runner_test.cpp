#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "framework/stream.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

namespace {
struct TRunResult {
  int Code;
  std::string Output;  // standard output and error together
};

TRunResult RunVarnix(const std::string& arguments) {
  std::string command = "VARNIX_DATA=" + std::string(VARNIX_BUILD_DIR) + "/data " + VarnixRunPath() + " " + arguments + " 2>&1";
  TRunResult result{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.Output.append(buffer, n);
    int status = pclose(pipe);
    result.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return result;
}

std::vector<short> ReadSamples(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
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
    Dir = UniqueTempDir("runner");
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Dir;
};

TEST_F(RunnerTest, SavedHalfwayThenLoadedRunsLikeOneRun) {
  auto whole = RunVarnix("--machine TTestComputer --frames 100 --screenshot " + Dir + "whole.png --wav " + Dir + "whole.wav");
  ASSERT_EQ(whole.Code, 0) << whole.Output;
  for (const char* form : {"", "--text"}) {
    auto first = RunVarnix("--machine TTestComputer --frames 50 --wav " + Dir + "first.wav --save-state " + Dir +
                           "half.vx " + form);
    ASSERT_EQ(first.Code, 0) << first.Output;
    auto second = RunVarnix("--load-state " + Dir + "half.vx --frames 50 --screenshot " + Dir + "second.png --wav " +
                            Dir + "second.wav");
    ASSERT_EQ(second.Code, 0) << second.Output;
    EXPECT_EQ(Bytes(Dir + "whole.png"), Bytes(Dir + "second.png")) << form;
    std::vector<short> joined = ReadSamples(Dir + "first.wav"), rest = ReadSamples(Dir + "second.wav");
    joined.insert(joined.end(), rest.begin(), rest.end());
    std::vector<short> straight = ReadSamples(Dir + "whole.wav");
    EXPECT_EQ(joined.size(), straight.size()) << form;
    EXPECT_TRUE(joined == straight) << "the sound continues exactly " << form;
  }
}

TEST_F(RunnerTest, UnknownFilesAndMachinesEndWithCodeThree) {
  WriteWholeFile(Dir + "unknown.xyz", "data", 4);
  auto unknown = RunVarnix("--machine TTestComputer --open " + Dir + "unknown.xyz");
  EXPECT_EQ(unknown.Code, 3);
  EXPECT_NE(unknown.Output.find("SFormatUndefined"), std::string::npos) << unknown.Output;

  std::string foreign = "MachineClassName = \"TNoSuchMachine\"\r\nMachineFileName = \"None.cfg\"\r\n";
  WriteWholeFile(Dir + "foreign.vx", foreign.data(), foreign.size());
  auto missing = RunVarnix("--machine TTestComputer --open " + Dir + "foreign.vx");
  EXPECT_EQ(missing.Code, 3);
  EXPECT_NE(missing.Output.find("SErrorMachineNotFound"), std::string::npos) << missing.Output;

  EXPECT_EQ(RunVarnix("--frames").Code, 2);
  EXPECT_EQ(RunVarnix("--machine NoSuchModel").Code, 2);
  EXPECT_EQ(RunVarnix("--machine TTestComputer --keys 5:press:A").Code, 2);
}

TEST_F(RunnerTest, ARefusedDocumentNamesItsCauseOnStandardError) {
  auto save = RunVarnix("--machine TTestComputer --frames 2 --save-state " + Dir + "whole.vx --text");
  ASSERT_EQ(save.Code, 0) << save.Output;
  auto bytes = ReadWholeFile(Dir + "whole.vx");
  WriteWholeFile(Dir + "cut.vx", bytes.data(), bytes.size() / 2);
  auto cut = RunVarnix("--load-state " + Dir + "cut.vx");
  EXPECT_EQ(cut.Code, 3);
  EXPECT_NE(cut.Output.find("cut.vx"), std::string::npos) << cut.Output;
  EXPECT_NE(cut.Output.find("ends early"), std::string::npos) << cut.Output;
}

TEST_F(RunnerTest, DebugLogTracesTheMainOperations) {
  auto run = RunVarnix("--home " + Dir + "home --machine TTestComputer --frames 2 --save-state " + Dir + "s.vx");
  ASSERT_EQ(run.Code, 0) << run.Output;
  std::ifstream in(Dir + "home/Debug.log");
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"Start logging", "Enter: TEmulator.Create", "Enter: LoadLanguages", "Enter: LoadMachines",
                           "Enter: TEmulator.SetMachineIndex(0)", "Enter: TEmulatorDocument.RecreateMachine(0)",
                           "Enter: TMachine.Create TTestComputer", "Enter: TMachine.AfterConstruction",
                           "Leave", "Finish logging"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}
