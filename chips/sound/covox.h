#pragma once
// The 8-bit digital-to-analogue converter written through a port; like the
// speaker it fills its buffer up to each write with the previous value.
#include <cstdint>
#include <string>

#include "framework/device.h"

class TSoundBuffer;
class TSoundDevice;

class TCovox : public TDevice {
 public:
  TCovox(TMachine* machine, std::string name);

  void Write(uint8_t value, int32_t tacts, int32_t clock_hz);
  void EndFrame();
  // Sample level of a converter value: value * 257 (0..65535).
  static int32_t LevelOf(uint8_t value) { return value * 65535 / 255; }

  bool SoundEnabled = true;
  uint8_t Value() const { return Level; }
  int32_t Position() const { return Next; }
  TSoundBuffer* Buffer() const { return Samples; }
  // Level meter of the settings window: 20 log10(mean / 65535) + 100 for a
  // positive mean over the buffer, else 0.
  double MeterLevel() const;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  void FillTo(int32_t n);
  TSoundDevice* Collector;
  TSoundBuffer* Samples;
  uint8_t Level = 0;
  int32_t Next = 0;
};
