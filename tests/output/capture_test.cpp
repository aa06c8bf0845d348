/*
 * Tests video, picture and sound capture on the registered test computer and on the 48K Spectrum
 * bench. Video tests call TVideoCapture's OnFrame after each emulated frame, then check the file
 * with ffprobe and decode it with ffmpeg, both run through a shell pipe, so the tools must be on
 * the path. The fixture gives each test a fresh temporary folder and removes it afterwards. Other
 * tests check size clamping, the numbering of single pictures, and that TAudioCapture counts only
 * frames flagged as mixed.
 */
#include <gtest/gtest.h>

#include "tests/machines/spectrum/zx_test_support.h"
#include "tests/support/test_paths.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "cpu/z80/zilog80.h"
#include "framework/folders.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/test/test_computer.h"
#include "output/capture.h"
#include "output/draw_device.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"

namespace fs = std::filesystem;

namespace {
// Runs a command through popen with standard error merged into its output and returns everything
// printed; the exit status is not used.
std::string Shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// Builds the registered test machine and hands its ownership over as the concrete type.
std::unique_ptr<TTestComputer> MakeComputer() {
  auto machine = CreateMachine(*FindMachineClass("TTestComputer"));
  return std::unique_ptr<TTestComputer>(static_cast<TTestComputer*>(machine.release()));
}

void RunFrame(TTestComputer& computer) {
  computer.RunFrame(computer.FrameTacts());
  computer.EndFrame();
}
}  // namespace

class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = UniqueTempDir("capture");
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  // Captures 500 frames of a display, each one after run_frame, and has the
  // file checked by ffprobe (codec, rate, frames, width) and decoded by ffmpeg.
  void CaptureAndProbe(TDrawDevice& display, const std::string& file, int32_t period, const std::string& rate,
                       int frames, const std::function<void()>& run_frame) {
    // The file is named before StartCapture, and CloseFile comes before the probes so the tools
    // read a finished file.
    TVideoCapture capture(Dir);
    capture.SetDisplay(&display);
    capture.SetPeriod(period);
    capture.NewFile(Dir + file);
    capture.StartCapture();
    for (int frame = 0; frame < 500; ++frame) {
      run_frame();
      capture.OnFrame();
    }
    capture.CloseFile();
    std::string probe = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 " +
                              Dir + file);
    EXPECT_NE(probe.find("codec_name=ffv1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=" + rate), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(frames)), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=" + std::to_string(display.VisibleWidth())), std::string::npos) << probe;
    std::string decode = Shell("ffmpeg -v error -i " + Dir + file + " -f null -");
    EXPECT_EQ(decode, "") << file << " decodes cleanly";
  }
  std::string Dir;
};

TEST_F(CaptureTest, TenSecondVideoPassesFfprobe) {
  auto computer = MakeComputer();
  struct Case {
    const char* file;
    int32_t period;
    const char* rate;
    int frames;
  } cases[] = {{"every.avi", 0, "50/1", 500}, {"third.mkv", 2, "16/1", 166}};
  for (auto& c : cases)
    CaptureAndProbe(*computer->Display(), c.file, c.period, c.rate, c.frames, [&] { RunFrame(*computer); });
  TVideoCapture capture(Dir);
  capture.SetDisplay(computer->Display());
  capture.SetPeriod(2);
  // The text form keeps the unrounded 50/3.
  EXPECT_EQ(capture.FramesPerSecondText(), "16.6666666666667");
}

// The real 48K through the same chain: firmware, the ULA's beam-drawn screen
// and its border.
TEST_F(CaptureTest, TenSecondsOfTheReal48KPassFfprobe) {
  TZXBench bench("ZX/Spectrum48.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  CaptureAndProbe(*bench.Machine->Display(), "spectrum.avi", 0, "50/1", 500, [&] { bench.Run(1); });
  EXPECT_EQ(bench.Machine->Processor()->GetIY(), 0x5C3A) << "BASIC was running while it was captured";
}

// By default the width is the display's visible width. Size mode 2 scales by percents (200% gives
// twice the size) and mode 1 takes pixels; the setters clamp, so 100000% becomes MaxPercent, 0
// pixels becomes 1 and 2^30 becomes MaxPixels.
TEST_F(CaptureTest, SizesPercentsAndClamping) {
  auto computer = MakeComputer();
  TVideoCapture capture(Dir);
  capture.SetDisplay(computer->Display());
  int32_t w = computer->Display()->VisibleWidth(), h = computer->Display()->VisibleHeight();
  EXPECT_EQ(capture.PixelWidth(), w);
  capture.SetSizeMode(2);
  capture.SetPercentWidth(200);
  capture.SetPercentHeight(200);
  EXPECT_EQ(capture.PixelWidth(), 2 * w);
  EXPECT_EQ(capture.PixelHeight(), 2 * h);
  capture.SetPercentWidth(100000);
  EXPECT_EQ(capture.PercentWidth(), TVideoCapture::MaxPercent);
  capture.SetSizeMode(1);
  capture.SetPixelWidth(0);
  EXPECT_EQ(capture.PixelWidth(), 1);
  capture.SetPixelHeight(1 << 30);
  EXPECT_EQ(capture.PixelHeight(), TVideoCapture::MaxPixels);
}

// The lowest unused eight-digit number is taken, so with 0 and 2 present the captures land on 1
// and then 3. The folder, given as pictures/../, still finds the files placed in Dir.
TEST_F(CaptureTest, SinglePicturesTakeTheFirstFreeNumbers) {
  auto computer = MakeComputer();
  RunFrame(*computer);
  WriteWholeFile(Dir + "00000000.bmp", "x", 1);
  WriteWholeFile(Dir + "00000002.bmp", "x", 1);
  TVideoCapture capture(Dir + "pictures/../");
  capture.SetDisplay(computer->Display());
  EXPECT_EQ(ExtractFileName(capture.SingleCapture()), "00000001.bmp");
  EXPECT_EQ(ExtractFileName(capture.SingleCapture()), "00000003.bmp");
  EXPECT_EQ(capture.PicturesSaved(), 2);
}

// Only frames passed as mixed count: 50 of the 100 frames at 20 ms each make 1000 ms, and one
// second at 44100 Hz and 2 bytes a sample is 88200 bytes, plus the 44-byte WAV header on disk.
TEST_F(CaptureTest, SoundFileHoldsOnlyMixedFrames) {
  auto computer = MakeComputer();
  TWaveSounder sounder(computer.get());
  sounder.SetFrequency(44100);
  TAudioCapture capture(computer->Sound());
  capture.NewFile(Dir + "sound.wav");
  capture.Record();
  for (int frame = 0; frame < 100; ++frame) {
    RunFrame(*computer);
    bool mixed = frame % 2 == 0;  // every other step is accelerated and mixes nothing
    if (mixed) computer->Sound()->Mix(false);
    capture.OnFrame(mixed);
  }
  EXPECT_EQ(capture.Milliseconds(), 1000);
  EXPECT_EQ(capture.TimeText(), "1 000");
  EXPECT_EQ(capture.SizeText(), "88 200");
  capture.CloseFile();
  EXPECT_EQ(fs::file_size(Dir + "sound.wav"), 88200u + 44);
}
