#pragma once
// The one-bit beeper: each level change fills the sound buffer from the
// previous change up to the current moment with the old level.
#include <cstdint>
#include <string>

#include "framework/device.h"

class TSoundBuffer;
class TSoundDevice;

class TSpeaker : public TDevice {
 public:
  TSpeaker(TMachine* machine, std::string name);

  // tacts: the processor's LocalTacts; clock_hz: the machine clock.
  void SetLevel(bool value, int32_t tacts, int32_t clock_hz);
  // Fills the rest of the frame; called once per frame after it has run.
  void EndFrame();

  bool SoundEnabled = true;
  bool Value() const { return Level; }
  int32_t Position() const { return Next; }
  TSoundBuffer* Buffer() const { return Samples; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  void FillTo(int32_t n);
  TSoundDevice* Collector;
  TSoundBuffer* Samples;
  bool Level = false;
  int32_t Next = 0;
};
