#pragma once
// The frame step of the main loop: pacing, the frame itself, presenting,
// sound and the frame listeners. Host-independent, with an injectable clock,
// so the desktop, the headless runner and tests share it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "emulator/frame_pacer.h"

class TComputer;
class TEmulatorRenderer;
class TEmulatorSounder;

class TFrameDriver {
 public:
  using TClock = std::function<uint64_t()>;  // microseconds, monotonic

  explicit TFrameDriver(TClock clock = {});
  void Bind(TComputer* machine, TEmulatorRenderer* renderer, TEmulatorSounder* sounder);
  void Unbind() { Bind(nullptr, nullptr, nullptr); }

  // One call of the host's idle handler. Returns "done": true when the host
  // may wait for its next event (nothing to run), false while frames run.
  bool IdleFrame();
  // Runs one frame now, without pacing (benchmarks and scripted runs).
  int32_t RunOneFrame();

  bool Acceleration() const { return Accelerated; }
  void SetAcceleration(bool on);
  // Microseconds until the next frame is due (0: due now), for hosts that sleep.
  uint64_t TimeToNextFrame() const;
  uint64_t FramePeriod() const;

  std::vector<std::function<void()>> FrameListeners;
  std::function<void(const std::string& text)> OnSpeedText;  // once a second
  bool Minimised = false;
  int Reentrancy = 0;
  TFramePacer Pacer;
  uint64_t FramesRun = 0;
  // The sound device mixed a new frame in the last step (listeners that
  // record sound write only such frames).
  bool SoundMixed = false;

 private:
  bool SoundPlays() const;
  TClock Clock;
  TComputer* Machine = nullptr;
  TEmulatorRenderer* Renderer = nullptr;
  TEmulatorSounder* Sounder = nullptr;
  bool Accelerated = false;
  int32_t AppliedFrameRate = 0;  // the display's frame rate the sound output was set up for
};
