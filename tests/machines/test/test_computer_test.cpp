// The whole output chain on the firmware-free test computer: 100 frames
// through the surface, palette, speaker buffer, mix and the recording
// output, compared with reviewed pictures and sound.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/test/test_computer.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/picture_file.h"
#include "output/sound_device.h"
#include "output/wave_sounder.h"

namespace {

// One hundred frames at 320 samples each give 32000 samples, exactly 2 seconds at 16000 Hz; the
// sound test checks that length.
const int Frames = 100;
const int32_t SampleRate = 16000;  // 320 samples in every 20 ms frame

std::string GoldenPath(const char* name) { return std::string(VARNIX_SOURCE_DIR) + "/tests/data/" + name; }

// The process id in the name keeps test processes that run at the same time from writing to each
// other's temporary files.
std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("varnix_test_computer_") + std::to_string(getpid()) + "_" + name)).string();
}

// Compares a written file with its golden file; VARNIX_UPDATE_GOLDEN=1
// rewrites the golden file instead (review it before committing).
void ExpectSameAsGolden(const std::string& written, const char* golden) {
  std::string golden_path = GoldenPath(golden);
  // The golden file is rewritten only when the variable starts with '1'. ADD_FAILURE still fails
  // the test, so a run that rewrites golden files never reports a pass.
  if (const char* update = std::getenv("VARNIX_UPDATE_GOLDEN"); update && *update == '1') {
    std::filesystem::copy_file(written, golden_path, std::filesystem::copy_options::overwrite_existing);
    ADD_FAILURE() << "golden file rewritten: " << golden_path;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden_path)) << golden_path;
  // The files are compared byte for byte, so any change in encoding, palette or samples fails. The
  // ASSERT above leaves only this helper, not the calling test.
  EXPECT_TRUE(ReadWholeFile(written) == ReadWholeFile(golden_path)) << written << " differs from " << golden_path;
}

// The machine is kept alive with the file paths because the picture test reads its display surface
// after the run has finished.
struct TRun {
  std::unique_ptr<TMachine> Machine;
  std::string Png, Bmp, Wave;
};

// Each frame runs the machine for a whole frame of tacts, ends the frame, then mixes the speaker
// buffer and submits it to the sounder that records to the wave file. Throws if the machine class
// is not registered.
TRun RunTestComputer() {
  TRun run;
  const TMachineClass* machine_class = FindMachineClass("TTestComputer");
  if (!machine_class) throw std::runtime_error("TTestComputer is not registered");
  run.Machine = CreateMachine(*machine_class);
  auto& computer = static_cast<TTestComputer&>(*run.Machine);
  TWaveSounder sounder(&computer);
  sounder.SetFrequency(SampleRate);
  sounder.Apply();
  run.Wave = TempPath("sound.wav");
  sounder.StartRecording(run.Wave);
  for (int frame = 0; frame < Frames; ++frame) {
    computer.RunFrame(computer.FrameTacts());
    computer.EndFrame();
    computer.Sound()->Mix(sounder.IsStereo());
    sounder.Submit();
  }
  // Recording is stopped before the function returns, so callers read a finished wave file.
  sounder.StopRecording();
  TEmSurface picture;
  CapturePicture(*computer.Display(), computer.Display()->VisibleWidth(), computer.Display()->VisibleHeight(),
                 picture);
  run.Png = TempPath("picture.png");
  run.Bmp = TempPath("picture.bmp");
  SavePngFile(run.Png, picture);
  SaveBmpFile(run.Bmp, picture);
  return run;
}

// info is cleared first, so a file that fails to open yields zero frames and channels and an empty
// sample vector.
std::vector<short> ReadWave(const std::string& path, SF_INFO& info) {
  info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}

}  // namespace

TEST(TestComputer, HundredFramesMatchTheReviewedPictureAndSound) {
  TRun run = RunTestComputer();
  ExpectSameAsGolden(run.Png, "test_computer.png");
  ExpectSameAsGolden(run.Bmp, "test_computer.bmp");
  ExpectSameAsGolden(run.Wave, "test_computer.wav");
  for (const std::string& path : {run.Png, run.Bmp, run.Wave}) std::filesystem::remove(path);
}

TEST(TestComputer, SpeakerPlays440HzFromTheSamples) {
  TRun run = RunTestComputer();
  SF_INFO info;
  std::vector<short> samples = ReadWave(run.Wave, info);
  std::filesystem::remove(run.Wave);
  std::filesystem::remove(run.Png);
  std::filesystem::remove(run.Bmp);
  ASSERT_EQ(info.samplerate, SampleRate);
  ASSERT_EQ(info.channels, 1);
  // 16000 / 50 = 320 samples per frame, times 100 frames = 32000.
  ASSERT_EQ(info.frames, SampleRate / 50 * Frames);  // exactly 2 seconds
  // Count sign changes around the middle; two per period.
  int crossings = 0;
  // Every sign change counts once, and a period has two. For 440 Hz over 2 seconds that is 1760
  // crossings. The 0.5% tolerance (2.2 Hz) accepts about 1751 to 1769, since hz = crossings / 4
  // here.
  for (size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  double seconds = static_cast<double>(info.frames) / info.samplerate;
  double hz = crossings / 2.0 / seconds;
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.005) << crossings << " crossings";
  // A square wave: only the two speaker levels occur.
  for (short s : samples) ASSERT_TRUE(s == -32768 || s == 32767 || s == 32512 || s == -32512) << s;
}

TEST(TestComputer, PictureShowsTheMidFrameBorderChange) {
  TRun run = RunTestComputer();
  auto& computer = static_cast<TTestComputer&>(*run.Machine);
  const TEmSurface& screen = *computer.Display()->MainSurface();
  const int32_t change_line = TTestComputer::BorderChangeTact / TTestComputer::LineTacts;
  const int32_t change_x = TTestComputer::BorderChangeTact % TTestComputer::LineTacts / TTestComputer::PixelTacts;
  EXPECT_EQ(screen.GetPixel(0, 0), 1u);                           // blue above
  EXPECT_EQ(screen.GetPixel(0, change_line), 1u);                 // still blue left of the change
  EXPECT_EQ(screen.GetPixel(change_x - 1, change_line), 1u);
  EXPECT_EQ(screen.GetPixel(change_x, change_line), 2u);          // red from the change on
  EXPECT_EQ(screen.GetPixel(95, 63), 2u);
  // Each colour bar is four pixels wide, so pixel x of the first paper line holds palette index x
  // / 4: pixels 0 to 3 hold index 0, pixels 4 to 7 hold index 1.
  for (int32_t x = 0; x < TTestComputer::PaperWidth; ++x)
    EXPECT_EQ(screen.GetPixel(TTestComputer::PaperLeft + x, TTestComputer::PaperTop), x / 4u);  // colour bars
  // Index 2 is the border colour after the change, checked in the pixels above.
  EXPECT_EQ(screen.Palette[2], 0xC00000u);
  for (const std::string& path : {run.Png, run.Bmp, run.Wave}) std::filesystem::remove(path);
}
