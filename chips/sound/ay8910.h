#pragma once
// The three-channel programmable sound generator (AY-3-8910, or YM2149 with
// its 32-step envelope). The generators run directly at the host sample
// rate: each host sample advances them by Clock / 8 / rate chip periods in
// 16.16 fixed point, and writes one level per channel into the channel's
// buffer of the machine's sound device.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"
#include "framework/extended.h"

class TSoundBuffer;
class TSoundDevice;

class TAY8910 : public TDevice {
 public:
  static constexpr int32_t DefaultClock = 2000000;
  static constexpr int VolumeCount = 32;
  // Output levels as fractions 0..1 of full scale, one per envelope position.
  using TVolumeTable = std::array<TExtended, VolumeCount>;

  TAY8910(TMachine* machine, std::string name);

  bool SoundEnabled = true;
  // 32-step envelope (YM2149) or 16-step (AY-3-8910); takes effect at once.
  bool YM2149 = true;

  int32_t Clock() const { return ChipClock; }
  void SetClock(int32_t hz) { ChipClock = hz < 0 ? 1 : hz; }
  const TVolumeTable& Volumes() const { return VolumeFractions; }
  // Fractions outside 0..1 (and NaN) are clamped, so a damaged settings
  // file cannot produce levels outside the sample range.
  void SetVolumeTable(const TVolumeTable& fractions);
  // trunc(Volumes[index] * 65535).
  int32_t Level(int index) const { return Levels[static_cast<size_t>(index & 31)]; }

  // The bus: select a register, then read or write it. The machine brings
  // the chip up to date with UpdateTo before every write.
  void SelectRegister(uint8_t value) { Selected = value; }
  uint8_t CurrentRegister() const { return Selected; }
  uint8_t ReadData() const;
  void WriteData(uint8_t value);

  // Renders the samples of the current frame up to the sample of this
  // processor time (LocalTacts of a machine running at machine_clock_hz).
  void UpdateTo(int32_t tacts, int32_t machine_clock_hz);
  // Completes the frame's samples (silence when the sound is off).
  void EndFrame();
  int32_t RenderedSamples() const { return Rendered; }

  TSoundBuffer* BufferA() const { return Buffers[0]; }
  TSoundBuffer* BufferB() const { return Buffers[1]; }
  TSoundBuffer* BufferC() const { return Buffers[2]; }

  // Generator state, as the settings window and the tests see it.
  uint16_t TonePeriod(int channel) const { return Tone[static_cast<size_t>(channel)].Period; }
  uint16_t EnvelopePeriod() const { return EnvelopeTune; }
  uint8_t EnvelopeShape() const { return Shape; }
  int32_t EnvelopePosition() const { return EnvelopeAmplitude; }
  bool EnvelopeFirstPeriod() const { return FirstPeriod; }
  uint32_t NoiseSeed() const { return Seed; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  struct TToneChannel {
    uint16_t Period = 0;     // 12 bits
    uint8_t Amplitude = 0;   // 4 bits
    bool UseEnvelope = false;
    bool Play = false;       // tone enabled (register 7 bit clear)
    bool Noise = false;      // noise enabled
    uint8_t Value = 0;       // the tone flip-flop
    int64_t Counter = 0;     // 16.16 phase
  };

  void RenderTo(int32_t target);
  void StepEnvelope();
  int32_t EnvelopeLevel() const;
  int32_t ChannelLevel(const TToneChannel& channel) const;

  TSoundDevice* Collector;
  std::array<TSoundBuffer*, 3> Buffers{};
  std::array<TToneChannel, 3> Tone{};
  uint8_t Selected = 0;
  uint8_t NoisePeriod = 0;
  uint16_t EnvelopeTune = 0;
  uint8_t Shape = 0;
  bool OutputA = false, OutputB = false;  // port directions, kept for read-back only
  int32_t Rendered = 0;
  int32_t ChipClock = DefaultClock;
  // Phases are 64-bit: an envelope period of 8000h or more times 65536
  // does not fit a signed 32-bit limit, and a fast clock at a low sample
  // rate gives steps far beyond it.
  int64_t NoiseCounter = 0;
  int64_t EnvelopeCounter = 0;
  uint32_t Seed = 0xFFFF;  // 17-bit shift register
  bool FirstPeriod = true;
  int32_t EnvelopeAmplitude = 0;  // -1..32; 0..31 once running
  TVolumeTable VolumeFractions{};
  std::array<int32_t, VolumeCount> Levels{};
};
