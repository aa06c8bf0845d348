#pragma once
// The SN76489 sound chip: three square-wave tones and a noise generator
// with a 4-bit attenuator each. The generators run at the host sample rate:
// each sample advances every phase counter by Clock / rate chip periods of
// 16 clocks in 16.16 fixed point, so a tone of period N flips every 16 N
// clocks and sounds at Clock / (32 N). One buffer holds the mixed chip.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TSoundBuffer;
class TSoundDevice;

class TSN76489 : public TDevice {
 public:
  static constexpr int32_t DefaultClock = 3579545;
  // The noise register's start value after reset and after a noise write.
  static constexpr int32_t NoiseSeed = 3893;

  TSN76489(TMachine* machine, std::string name);

  bool SoundEnabled = true;
  int32_t Clock() const { return ChipClock; }
  void SetClock(int32_t hz) { ChipClock = hz < 1 ? 1 : hz; }

  // One byte written to the chip. The machine brings the chip up to date
  // with Render first, so the change lands at the right sample.
  void Write(uint8_t value);
  // Renders the samples of the current frame up to the sample of this
  // processor time (LocalTacts of a machine running at machine_clock_hz).
  void Render(int32_t tacts, int32_t machine_clock_hz);
  // Completes the frame's samples (silence when the sound is off).
  void EndFrame();

  TSoundBuffer* Buffer() const { return Samples; }
  // Level of an attenuator setting 0..15: 0 loudest, 15 silent.
  static int32_t Volume(int32_t setting);

  // Registers as the settings window and the tests see them; channel 0..2.
  int32_t TonePeriod(int channel) const { return Tone[static_cast<size_t>(channel)].Period; }
  int32_t ToneVolume(int channel) const { return Tone[static_cast<size_t>(channel)].Volume; }
  int32_t NoiseControl() const { return NoiseMode; }
  int32_t NoiseVolume() const { return NoiseLevel; }
  int32_t NoiseRegister() const { return Noise; }
  int32_t LastChannel() const { return Latched; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  struct TToneChannel {
    int32_t Period = 0;  // 10 bits
    int32_t Volume = 15;
    int32_t Value = 0;   // the output flip-flop, 0 or 1
    int64_t Counter = 0; // 16.16 phase
  };

  void RenderTo(int32_t target);
  void ShiftNoise();

  TSoundDevice* Collector;
  TSoundBuffer* Samples;
  std::array<TToneChannel, 3> Tone{};
  int32_t Latched = 0;  // channel 1..3 whose high frequency bits a data byte sets; 0 none
  int32_t NoiseMode = 0;
  int32_t NoiseLevel = 15;
  int32_t Noise = NoiseSeed;
  int64_t NoiseCounter = 0;
  int32_t Rendered = 0;
  int32_t ChipClock = DefaultClock;
};
