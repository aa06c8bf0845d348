// The Apogee's monitor rings its bell as it shows the prompt: the timer's
// square wave reaches the recorded sound as a tone of about 950 Hz.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "output/sound_device.h"
#include "output/wave_sounder.h"
#include "tests/machines/radio86/rk_test_support.h"

namespace {

std::vector<short> ReadWave(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return {};
  std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_short(file, samples.data(), info.frames);
  sf_close(file);
  EXPECT_EQ(info.channels, 1);
  return samples;
}

TEST(Apogee, BellAfterThePromptIsATone) {
  const std::string folder = UniqueTempDir("apogee-bell");
  std::filesystem::create_directories(folder);
  const std::string wave = folder + "/bell.wav";
  TRKBench bench("RK86/Apogee.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  int prompt_frame = -1;
  {
    TWaveSounder recorder(bench.Machine);
    recorder.SetFrequency(44100);
    recorder.SetBitsCount(16);
    recorder.StartRecording(wave);
    for (int frame = 0; frame < 25; ++frame) {
      bench.Driver.RunOneFrame();
      bench.Machine->Sound()->Mix(recorder.IsStereo());
      recorder.Submit();
      if (prompt_frame < 0 && bench.Screen().find("==>") != std::string::npos) prompt_frame = frame;
    }
    recorder.StopRecording();
  }
  ASSERT_GE(prompt_frame, 0) << bench.Screen();
  const std::vector<short> samples = ReadWave(wave);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(samples.size(), 25u * 882);
  // The longest stretch of regular level changes, in the frames around the prompt.
  const size_t from = size_t(std::max(prompt_frame - 1, 0)) * 882, to = size_t(prompt_frame + 3) * 882;
  const int middle = 8000;
  std::vector<size_t> changes;
  for (size_t i = from + 1; i < to; ++i)
    if ((samples[i - 1] > middle) != (samples[i] > middle)) changes.push_back(i);
  ASSERT_GE(changes.size(), 60u) << "no tone near the prompt";
  size_t regular = 0, best = 0;
  for (size_t k = 1; k < changes.size(); ++k) {
    const size_t half = changes[k] - changes[k - 1];
    regular = half >= 20 && half <= 26 ? regular + 1 : 0;  // half periods of 950 Hz +-10 %
    best = std::max(best, regular);
  }
  EXPECT_GE(best, 60u) << "at least 30 ms of a steady tone";
  // And silence (no level changes) once the bell is over.
  size_t late_changes = 0;
  for (size_t i = size_t(prompt_frame + 5) * 882 + 1; i < samples.size(); ++i)
    late_changes += (samples[i - 1] > middle) != (samples[i] > middle);
  EXPECT_EQ(late_changes, 0u);
}

}  // namespace
