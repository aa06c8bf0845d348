#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "emulator/frame_driver.h"
#include "host/direct_sound_sounder.h"
#include "machines/test/test_computer.h"
#include "output/sound_device.h"

namespace {
uint64_t Now() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

class SoundOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
    Machine.AfterConstruction();
    Output.Initialize();
    Output.Apply();
    Driver.Bind(&Machine, nullptr, &Output);
    Machine.SetActive(true);
  }
  // Runs the frame loop for that long; returns the frames run.
  uint64_t RunFor(uint64_t microseconds) {
    uint64_t start = Now(), frames = Driver.FramesRun;
    while (Now() - start < microseconds) Driver.IdleFrame();
    return Driver.FramesRun - frames;
  }
  TTestComputer Machine;
  TDirectSoundSounder Output{&Machine};
  TFrameDriver Driver;
};
}  // namespace

TEST(SoundOutputRing, CallbackTakesAtMostHalfTheRing) {
  EXPECT_EQ(CallbackSamples(11025, 3 * 221), 256);
  EXPECT_EQ(CallbackSamples(44100, 3 * 882), 1024);
  EXPECT_EQ(CallbackSamples(11025, 50 * 221), 4096);
  EXPECT_EQ(CallbackSamples(8000, 100), 64);
}

TEST_F(SoundOutput, FramesRunAtTheSoundClock) {
  EXPECT_EQ(Machine.Sound()->FrameSamples(), 221);  // 11 025 Hz at 50 frames per second
  EXPECT_EQ(Driver.FramePeriod(), 0u);              // the output paces, not the timer
  RunFor(1000000);                                  // let the ring fill
  uint64_t delivered = Output.DeliveredSamples(), start = Now(), dry = Output.Underruns();
  uint64_t frames = RunFor(5000000);
  double seconds = double(Now() - start) / 1e6;
  double rate = double(frames) / seconds;
  // The dummy driver's clock runs a little slow on a busy host; the frames
  // must follow whatever pace the device keeps.
  double sound_clock = double(Output.DeliveredSamples() - delivered) / 221.0 / seconds;
  RecordProperty("FramesPerSecond", std::to_string(rate));
  RecordProperty("SoundClock", std::to_string(sound_clock));
  RecordProperty("Underruns", std::to_string(Output.Underruns() - dry));
  EXPECT_NEAR(sound_clock, 11025.0 / 221.0, 5.0);  // the dummy device only roughly keeps time
  if (Output.Underruns() == dry)
    EXPECT_NEAR(rate, sound_clock, 0.5);
  else  // a host too busy to keep the ring filled loses the time of the gaps
    EXPECT_LT(rate, sound_clock + 0.5);
}

TEST_F(SoundOutput, StopSilencesAtOnce) {
  RunFor(300000);
  ASSERT_TRUE(Output.Playing());
  uint64_t stopped = Now();
  Output.Stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(Output.Playing());
  EXPECT_LT(Output.LastPlayedTime(), stopped + 100000);
}

TEST_F(SoundOutput, WatchdogStopsPlaybackWhenFramesStop) {
  RunFor(300000);
  ASSERT_TRUE(Output.Playing());
  uint64_t last_frame = Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_FALSE(Output.Playing());
  // Queued segments may still play out, then only silence.
  EXPECT_LT(Output.LastPlayedTime(), last_frame + 150000);
}

TEST_F(SoundOutput, RunningDryPlaysSilence) {
  uint64_t dry = Output.Underruns();
  // One frame, then none for longer than it lasts but less than the watchdog waits.
  Driver.RunOneFrame();
  Machine.Sound()->Mix(false);
  ASSERT_TRUE(Output.Submit());
  std::this_thread::sleep_for(std::chrono::milliseconds(45));
  EXPECT_GT(Output.Underruns(), dry);
}

TEST_F(SoundOutput, AccelerationRunsFreeOfTheSoundClock) {
  Driver.SetAcceleration(true);
  EXPECT_FALSE(Output.Playing());
  uint64_t frames = RunFor(1000000);
  RecordProperty("AcceleratedFramesPerSecond", std::to_string(frames));
  EXPECT_GT(frames, 250u);  // more than five times the 50 frames of real time
}

TEST_F(SoundOutput, SoundSwitchedOffLeavesPacingToTheTimer) {
  EXPECT_EQ(Driver.FramePeriod(), 0u);
  Output.SoundEnabled = false;
  EXPECT_EQ(Driver.FramePeriod(), 20000u);
  EXPECT_FALSE(Output.Submit());
}

TEST_F(SoundOutput, SettingsAreClampedOnLoading) {
  EXPECT_EQ(Output.MaxBits(), 16);
  Output.SetBits(16);
  Output.SetChannels(2);
  Output.SetFrequency(44100);
  EXPECT_EQ(Machine.Sound()->FrameSamples(), 882);
  Output.SetBuffers(60);
  EXPECT_EQ(Output.Buffers(), 50);
  Output.SetVolume(5);
  EXPECT_EQ(Output.Volume(), 0);
  RunFor(200000);
  EXPECT_TRUE(Output.Playing());
}
