/*
 * Tests TFrameDriver, which on each IdleFrame call decides whether a frame is due and, if so, runs
 * one frame of the bound computer and hands its sound to the bound output. The clock is a lambda
 * returning the test's `now` in microseconds, so time moves only when the test moves it.
 * TPacedMachine records the tact count of every RunFrame request. TCountingSounder counts Apply,
 * Submit and Stop calls and says whether it paces emulation. Together they show how long a frame
 * is in tacts, when the timer or a blocking output sets the pace, how step mode and acceleration
 * behave, the once-a-second speed line, and how the sound output is rebuilt after a frame-rate
 * change.
 */
#include <gtest/gtest.h>

#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "output/draw_device.h"
#include "output/emulator_sounder.h"
#include "output/none_sounder.h"
#include "output/sound_device.h"

namespace {
class TPacedMachine : public TComputer {
 public:
  // HasSound is set so that the driver passes the machine's sound to whatever output is bound.
  explicit TPacedMachine(int32_t hz, int32_t rate = 50) {
    SetFrequency(hz);
    Display()->SetFrameRate(rate);
    Sound()->HasSound = true;
  }
  const char* ClassName() const override { return "TPacedMachine"; }
  // Returns the requested count, meaning every requested tact ran.
  int32_t RunFrame(int32_t tacts) override {
    Requested.push_back(tacts);
    return tacts;
  }
  std::vector<int32_t> Requested;
};

// Paces selects whether this output blocks emulation, and so whether the driver skips its timer
// wait.
class TCountingSounder : public TEmulatorSounder {
 public:
  TCountingSounder(TComputer* computer, bool paces) : TEmulatorSounder(computer), Paces(paces) {}
  void Apply() override { ++Applied; }
  bool Submit() override {
    ++Submitted;
    return true;
  }
  bool IsStereo() const override { return false; }
  void Stop() override { ++Stopped; }
  bool PacesEmulation() const override { return Paces; }
  bool Paces;
  int Submitted = 0, Stopped = 0, Applied = 0;
};
}  // namespace

TEST(FrameDriver, FrameTactsDropTheRemainder) {
  struct Case {
    int32_t hz, rate, tacts;
  } cases[] = {{3494400, 50, 69888}, {1777778, 50, 35555}, {1789773, 60, 29829}};
  for (auto& c : cases) {
    uint64_t now = 0;
    TPacedMachine machine(c.hz, c.rate);
    TFrameDriver driver([&] { return now; });
    driver.Bind(&machine, nullptr, nullptr);
    machine.SetActive(true);
    // Jumping to one second makes a frame due. IdleFrame answers false when it ran one.
    now = 1000000;
    EXPECT_FALSE(driver.IdleFrame());
    ASSERT_EQ(machine.Requested.size(), 1u);
    EXPECT_EQ(machine.Requested[0], c.tacts) << c.hz;
  }
}

TEST(FrameDriver, TimerPacingUnlessABlockingOutputPlays) {
  uint64_t now = 0;
  TPacedMachine machine(3494400);
  TNoneSounder silent(&machine);
  TCountingSounder recorder(&machine, false), player(&machine, true);
  TFrameDriver driver([&] { return now; });
  machine.SetActive(true);

  for (TEmulatorSounder* sounder : {static_cast<TEmulatorSounder*>(&silent), static_cast<TEmulatorSounder*>(&recorder)}) {
    driver.Bind(&machine, nullptr, sounder);
    machine.Requested.clear();
    for (int i = 0; i < 100; ++i, now += 1000) driver.IdleFrame();  // 100 ms of checks
    // The check at 0 ms runs nothing, and the last check is at 99 ms, so four frames are due.
    EXPECT_EQ(machine.Requested.size(), 4u) << "paced by the timer at 50 Hz: frames at 20, 40, 60 and 80 ms";
  }
  // Only the recorder counts submissions; its four frames show sound still goes to an output that
  // does not pace.
  EXPECT_EQ(recorder.Submitted, 4) << "a non-blocking output still gets the sound";

  driver.Bind(&machine, nullptr, &player);
  machine.Requested.clear();
  // The clock never moves, yet each call runs a frame, because the blocking output is left to set
  // the pace.
  for (int i = 0; i < 10; ++i) driver.IdleFrame();  // the clock stands still
  EXPECT_EQ(machine.Requested.size(), 10u) << "a blocking output paces: no timer wait";
  EXPECT_EQ(player.Submitted, 10);

  // Turning acceleration on stops the output once, and Submitted stays at 10 afterwards.
  driver.SetAcceleration(true);
  EXPECT_EQ(player.Stopped, 1);
  for (int i = 0; i < 10; ++i) driver.IdleFrame();
  EXPECT_EQ(player.Submitted, 10) << "no sound while accelerated";
}

TEST(FrameDriver, StepModeRunsOneSliceAndPauses) {
  uint64_t now = 0;
  TPacedMachine machine(3494400);
  TCountingSounder player(&machine, true);
  TFrameDriver driver([&] { return now; });
  driver.Bind(&machine, nullptr, &player);
  machine.SetStepMode(true);
  machine.SetStepTacts(1);
  machine.SetActive(true);
  // One step of 1 tact runs, then the machine becomes inactive. The next call returns true and
  // runs nothing.
  EXPECT_FALSE(driver.IdleFrame());
  EXPECT_FALSE(machine.Active());
  EXPECT_TRUE(driver.IdleFrame()) << "nothing runs while paused";
  EXPECT_EQ(machine.Requested, std::vector<int32_t>({1}));
  EXPECT_EQ(player.Submitted, 0) << "no sound is mixed in step mode";
}

TEST(FrameDriver, SpeedLineOnceASecond) {
  uint64_t now = 0;
  TPacedMachine machine(3494400);
  TFrameDriver driver([&] { return now; });
  std::vector<std::string> lines;
  driver.OnSpeedText = [&](const std::string& text) { lines.push_back(text); };
  driver.Bind(&machine, nullptr, nullptr);
  machine.SetActive(true);
  // Checks every 0.5 ms from 0 to 2 s give two speed lines. The line shows the frame rate and the
  // tacts per second with digits grouped by spaces, as in "3 494 400".
  for (; now <= 2000000; now += 500) driver.IdleFrame();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("50"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("3 494 400"), std::string::npos) << lines[0];
}

TEST(FrameDriver, SoundOutputIsSetUpAgainWhenTheFrameRateChanges) {
  uint64_t now = 0;
  TPacedMachine machine(3579545);
  TCountingSounder player(&machine, true);
  TFrameDriver driver([&] { return now; });
  driver.Bind(&machine, nullptr, &player);
  machine.SetActive(true);
  for (int i = 0; i < 3; ++i) driver.IdleFrame();
  // At 3579545 Hz and 50 frames per second no Apply happens. After the switch to 60, Apply happens
  // once across three frames, and all six frames are still submitted.
  EXPECT_EQ(player.Applied, 0) << "the output was set up for this rate when it was made";
  machine.Display()->SetFrameRate(60);  // the machine switched to its 60 Hz mode
  for (int i = 0; i < 3; ++i) driver.IdleFrame();
  EXPECT_EQ(player.Applied, 1) << "frames of sound of the new length, once";
  EXPECT_EQ(player.Submitted, 6);
}
