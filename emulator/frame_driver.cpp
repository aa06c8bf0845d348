/*
 * Runs the bound machine one frame per idle call once the clock says a frame is due. After each
 * frame it reports speed, presents the picture, mixes and submits sound, then calls the frame
 * listeners. Bind must come before IdleFrame, which returns "done" (true) while no active machine
 * is bound.
 */
#include "emulator/frame_driver.h"

#include <chrono>

#include "computer/computer.h"
#include "output/draw_device.h"
#include "output/emulator_renderer.h"
#include "output/emulator_sounder.h"
#include "output/none_sounder.h"
#include "output/sound_device.h"

static uint64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// An empty clock falls back to the steady clock, so Clock() is always callable.
TFrameDriver::TFrameDriver(TClock clock) : Clock(clock ? std::move(clock) : TClock(SteadyMicroseconds)) {}

void TFrameDriver::Bind(TComputer* machine, TEmulatorRenderer* renderer, TEmulatorSounder* sounder) {
  Machine = machine;
  Renderer = renderer;
  Sounder = sounder;
  AppliedFrameRate = machine && machine->Display() ? machine->Display()->FrameRate() : 0;
  // Restarting the pacer at the bind time makes the first frame wait one full period.
  Pacer = TFramePacer();
  Pacer.LastFrame = Pacer.LastSpeedUpdate = Clock();
}

void TFrameDriver::SetAcceleration(bool on) {
  if (on == Accelerated) return;
  Accelerated = on;
  if (on && Sounder) Sounder->Stop();
}

bool TFrameDriver::SoundPlays() const {
  return Sounder && !dynamic_cast<TNoneSounder*>(Sounder) && Machine && Machine->Sound() && Machine->Sound()->HasSound;
}

uint64_t TFrameDriver::FramePeriod() const {
  // A zero period makes every frame due at once: accelerated, paced by the sound output, or with
  // no machine.
  if (Accelerated || (SoundPlays() && Sounder->PacesEmulation()) || !Machine) return 0;
  return TFramePacer::PeriodFor(Machine->Display()->FrameRate());
}

uint64_t TFrameDriver::TimeToNextFrame() const {
  uint64_t elapsed = Clock() - Pacer.LastFrame, period = FramePeriod();
  // For example, period 20000 and elapsed 15000 give 5000; elapsed 25000 gives 0.
  return elapsed >= period ? 0 : period - elapsed;
}

int32_t TFrameDriver::RunOneFrame() {
  int32_t frame_tacts = Machine->FrameTacts();
  // In step mode only StepTacts run, not the whole frame.
  int32_t tacts = Machine->RunFrame(Machine->StepMode() ? Machine->StepTacts() : frame_tacts);
  Machine->EndFrame();
  ++FramesRun;
  return tacts;
}

bool TFrameDriver::IdleFrame() {
  // Calls re-entered from inside a frame, such as from a listener, return "done" and run nothing.
  if (Reentrancy != 0 || !Machine || !Machine->Active()) return true;
  struct TGuard {
    int& Counter;
    explicit TGuard(int& c) : Counter(c) { ++Counter; }
    ~TGuard() { --Counter; }
  } guard(Reentrancy);

  if (!Pacer.Due(Clock(), FramePeriod())) return false;
  int32_t tacts = RunOneFrame();
  // A negative tact count counts as zero toward the speed.
  if (Pacer.UpdateSpeed(tacts > 0 ? uint64_t(tacts) : 0) && OnSpeedText)
    OnSpeedText(SpeedLineText(int32_t(Pacer.FramesPerSecond), int64_t(Pacer.TactsPerSecond)));
  if (Renderer && !Minimised) Renderer->Present(int32_t(Pacer.FramesPerSecond), int64_t(Pacer.TactsPerSecond));
  bool stepping = Machine->StepMode();
  // A stepped frame stops the machine after this one frame.
  if (stepping) Machine->SetActive(false);
  SoundMixed = false;
  // A machine that changed its frame rate (a 60 Hz mode) needs frames of
  // sound of the new length: the output sets itself up again.
  if (Sounder && Machine->Display() && Machine->Display()->FrameRate() != AppliedFrameRate) {
    AppliedFrameRate = Machine->Display()->FrameRate();
    Sounder->Apply();
  }
  if (!Accelerated && !stepping && SoundPlays()) {
    Machine->Sound()->Mix(Sounder->IsStereo());
    Sounder->Submit();
    SoundMixed = true;
  }
  for (auto& listener : FrameListeners) listener();
  return false;
}
