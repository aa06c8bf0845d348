// The console through the headless runner: the square wave's pitch in the
// recorded sound, and documents saved halfway that continue exactly like a
// straight run, in picture and sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/stream.h"
#include "tests/machines/nes/nes_test_support.h"

namespace fs = std::filesystem;

namespace {

// The exit status of one runner process and everything it printed, with error output merged in.
struct TRun {
  int Code;
  std::string Output;
};

TRun RunVarnix(const std::string& arguments) {
  // VARNIX_DATA points the runner at the build's data folder; 2>&1 sends error output into the
  // pipe as well, so failures show in the test message.
  std::string command = "VARNIX_DATA=" + std::string(VARNIX_BUILD_DIR) + "/data " + VarnixRunPath() + " " + arguments +
                        " 2>&1";
  // Code stays -1 when the pipe cannot be opened.
  TRun run{-1, {}};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
    int status = pclose(pipe);
    // Only a normal exit yields its status; a process ended by a signal gives -1.
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// The first channel of a WAVE file, and its rate.
std::vector<short> ReadChannel(const std::string& path, int& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  // Samples are interleaved, so frames times channels shorts are read.
  std::vector<short> frames(size_t(info.frames * info.channels));
  sf_read_short(file, frames.data(), sf_count_t(frames.size()));
  sf_close(file);
  rate = info.samplerate;
  std::vector<short> channel;
  // Taking every channels-th sample from index 0 keeps the first channel: stereo L0 R0 L1 R1 gives
  // L0 L1.
  for (size_t i = 0; i < frames.size(); i += size_t(info.channels)) channel.push_back(frames[i]);
  return channel;
}

// Returns every sample, channels still interleaved, so that whole recordings can be compared
// exactly.
std::vector<short> ReadAll(const std::string& path) {
  int rate = 0;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  std::vector<short> samples(size_t(info.frames * info.channels));
  sf_read_short(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
  (void)rate;
  return samples;
}

class NESRunner : public testing::Test {
 protected:
  // Each test writes into its own fresh directory, which is removed afterwards with all its files;
  // file names are appended to Dir directly.
  void SetUp() override { Dir = UniqueTempDir("nes_runner"); }
  void TearDown() override { fs::remove_all(Dir); }

  // A straight run of 600 frames against 300, a document (text and binary),
  // and 300 more from the document.
  void ExpectSplitRunMatches(const std::string& open, const std::string& keys, const std::string& check_text = {},
                             const std::string& check_value = {}) {
    // --keys is added only when there are keys; the straight run and the first run share this
    // start.
    const std::string common = "--machine NES/NES.cfg --open " + open + (keys.empty() ? "" : " --keys " + keys);
    auto whole = RunVarnix(common + " --frames 600 --screenshot " + Dir + "whole.png --wav " + Dir + "whole.wav");
    ASSERT_EQ(whole.Code, 0) << whole.Output;
    // An empty form saves the document in binary; --text saves it as text.
    for (const char* form : {"--text", ""}) {
      SCOPED_TRACE(*form ? "text document" : "binary document");
      auto first = RunVarnix(common + " --frames 300 --wav " + Dir + "first.wav --save-state " + Dir + "half.vx " + form);
      ASSERT_EQ(first.Code, 0) << first.Output;
      // Only the text document is searched: check_text must appear in it and check_value must not.
      if (*form && !check_text.empty()) {
        std::ifstream saved(Dir + "half.vx");
        std::stringstream text;
        text << saved.rdbuf();
        EXPECT_NE(text.str().find(check_text), std::string::npos) << check_text;
        EXPECT_EQ(text.str().find(check_value), std::string::npos) << check_value;
      }
      // The second run names only the document, so the machine, the cartridge and the state all
      // come from it.
      auto second = RunVarnix("--load-state " + Dir + "half.vx --frames 300 --screenshot " + Dir + "second.png --wav " +
                              Dir + "second.wav");
      ASSERT_EQ(second.Code, 0) << second.Output;
      // The screenshots after frame 600 must match byte for byte.
      EXPECT_TRUE(ReadWholeFile(Dir + "whole.png") == ReadWholeFile(Dir + "second.png")) << "the picture at frame 600";
      std::vector<short> joined = ReadAll(Dir + "first.wav"), rest = ReadAll(Dir + "second.wav");
      // The first half's sound followed by the second half's must equal the straight recording
      // sample for sample.
      joined.insert(joined.end(), rest.begin(), rest.end());
      std::vector<short> straight = ReadAll(Dir + "whole.wav");
      EXPECT_EQ(joined.size(), straight.size());
      EXPECT_TRUE(joined == straight) << "the sound continues exactly";
    }
  }

  std::string Dir;
};

}  // namespace

// Square 1 with period 254: 1 786 800 / (16 * 254) = 439.7 Hz.
TEST_F(NESRunner, SquareWaveSoundsAtItsPitch) {
  // Four five-byte stores fill C000h-C013h, so the JMP at C014h jumps to itself.
  const std::vector<uint8_t> code = {
      0xA9, 0x01, 0x8D, 0x15, 0x40,  // square 1 on
      0xA9, 0xBF, 0x8D, 0x00, 0x40,  // duty 2, halted, constant volume 15
      0xA9, 0xFE, 0x8D, 0x02, 0x40,  // period 254
      0xA9, 0x00, 0x8D, 0x03, 0x40,
      0x4C, 0x14, 0xC0,              // JMP to itself
  };
  // The program becomes an iNES file with no pattern data.
  const std::vector<uint8_t> file = MakeINES(MakeProgram(code), {});
  WriteWholeFile(Dir + "square.nes", file.data(), file.size());
  auto run = RunVarnix("--machine NES/NES.cfg --open " + Dir + "square.nes --frames 180 --wav " + Dir + "square.wav");
  ASSERT_EQ(run.Code, 0) << run.Output;
  int rate = 0;
  std::vector<short> sound = ReadChannel(Dir + "square.wav", rate);
  ASSERT_EQ(rate, 44100);
  // 180 frames must give more than two seconds of sound at 44100 Hz.
  ASSERT_GT(sound.size(), size_t(rate * 2));
  // Rising edges through the middle between the two levels, after the first frame.
  const auto [low, high] = std::minmax_element(sound.begin() + 1000, sound.end());
  const int middle = (*low + *high) / 2;
  ASSERT_GT(*high - *low, 1000) << "the square sounds";
  int first = -1, last = -1, edges = 0;
  // The first rising edge marks the start and each later edge ends one period, so edges periods
  // span last - first samples.
  for (size_t i = 1000; i < sound.size(); ++i) {
    if (sound[i - 1] < middle && sound[i] >= middle) {
      if (first < 0) first = int(i);
      else ++edges;
      last = int(i);
    }
  }
  ASSERT_GT(edges, 500);
  // For example, 440 edges over 44 100 samples give 440 Hz; the tolerance is 0.5 % of 439.7, about
  // 2.2 Hz.
  const double frequency = edges * double(rate) / (last - first);
  EXPECT_NEAR(frequency, 1786800.0 / (16 * 254), 439.7 * 0.005) << frequency;
}

TEST_F(NESRunner, Nes15InPlaySavedAtFrame300ContinuesLikeAStraightRun) {
  // All key events fall before frame 300, so the second half, which is run without keys, gets the
  // same input as the straight run.
  ExpectSplitRunMatches(TestDataFile("programs/nes/nes15-NTSC.nes"),
                        "100:down:Enter,106:up:Enter,200:down:Right,206:up:Right,230:down:Alt,236:up:Alt");
}

TEST_F(NESRunner, Mapper1InTheMiddleOfASerialLoadContinuesLikeAStraightRun) {
  const std::vector<uint8_t> file = MakeSerialLoaderCartridge();
  WriteWholeFile(Dir + "serial.nes", file.data(), file.size());
  // The text document must contain ShiftCount but not a value of exactly 0 before the line break,
  // so the state is saved with a count other than 0.
  ExpectSplitRunMatches(Dir + "serial.nes", "", "ShiftCount", "ShiftCount = 0\r");
}

// Start pressed through the runner's key list begins play; the document
// saved after it shows the puzzle's move counter.
TEST_F(NESRunner, Nes15StartThroughKeysBeginsPlay) {
  // One run is without keys, and one has Start pressed at frame 100 and released at frame 106.
  for (const char* keys : {"", " --keys 100:down:Enter,106:up:Enter"}) {
    auto run = RunVarnix("--machine NES/NES.cfg --open " + TestDataFile("programs/nes/nes15-NTSC.nes") + keys +
                         " --frames 200 --save-state " + Dir + "nes15.vx");
    ASSERT_EQ(run.Code, 0) << run.Output;
    TNESBench bench;
    // The saved document is opened in a bench to read the console's screen text.
    ASSERT_TRUE(bench.Emulator->OpenDocument(Dir + "nes15.vx"));
    auto* nes = dynamic_cast<TNES*>(bench.Emulator->Document.Machine());
    ASSERT_NE(nes, nullptr);
    std::string screen;
    for (const std::string& line : nes->ScreenText()) screen += line + "\n";
    // *keys != 0 holds only for the non-empty key list: then the move counter shows, and otherwise
    // the title credit does.
    EXPECT_EQ(screen.find("MOVES-") != std::string::npos, *keys != 0) << screen;
    EXPECT_EQ(screen.find("MATHEW BRENAMAN") != std::string::npos, *keys == 0) << screen;
  }
}

// The runner waits for the console's screen text: the title's credit line,
// and the move counter only once Start is pressed.
TEST_F(NESRunner, Nes15ScreensThroughTheRunnersTextWait) {
  const std::string open = "--machine NES/NES.cfg --open " + TestDataFile("programs/nes/nes15-NTSC.nes");
  // --until-text waits for the credit line, and --print-screen writes the screen into the output.
  auto title = RunVarnix(open + " --frames 200 --until-text \"MATHEW BRENAMAN\" --print-screen");
  EXPECT_EQ(title.Code, 0) << title.Output;
  EXPECT_NE(title.Output.find("MUSIC FROM BWV 558"), std::string::npos) << title.Output;
  auto idle = RunVarnix(open + " --frames 200 --until-text MOVES-");
  // Without Start the move counter does not appear within 200 frames, and the runner exits with 4.
  EXPECT_EQ(idle.Code, 4) << "no play without Start: " << idle.Output;
  auto play = RunVarnix(open + " --keys 100:down:Enter,106:up:Enter --frames 200 --until-text MOVES- --print-screen");
  EXPECT_EQ(play.Code, 0) << play.Output;
  // Once play begins, the title credit is gone from the printed screen.
  EXPECT_EQ(play.Output.find("MATHEW BRENAMAN"), std::string::npos) << play.Output;
}
