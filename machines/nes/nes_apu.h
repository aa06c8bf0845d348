#pragma once
// The NES sound processor: two squares, a triangle, noise and the sample
// channel, each written into its own buffer of the machine's sound device.
// Nothing here runs at the processor clock: every counter advances once per
// output sample in 16.16 fixed point, and the frame sequencer is replaced by
// fixed rates of 120 and 240 events a second. The console brings it up to
// the processor's tact count before every register access and at frame end.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TSoundBuffer;
class TSoundDevice;

class TNES_APU : public TDevice {
 public:
  enum TChannelIndex : int { Square1 = 0, Square2, Triangle, Noise, DMC, ChannelCount };
  // One step of a channel's 0..15 level on the 0..65535 sample scale.
  static constexpr int32_t LevelStep = 4369;

  // Counts marked 16.16 hold whole units in their upper 16 bits.
  struct TChannel {
    bool Enabled = false;
    int64_t LengthCounter = 0;  // 16.16
    int32_t DutyCounter = 0;    // 0..15
    int32_t DutyLevel = 0;      // 2, 4, 8 or 12: the last high step
    bool LengthCounterEnabled = false;
    bool Envelope = false;      // the decaying level, else the constant Volume
    int64_t EnvelopeDecay = 0;  // 16.16, 15 down to 0
    bool EnvelopeLoop = false;
    int64_t Timer = 0;          // 16.16 tacts to the next waveform step
    int32_t StartTimer = 0;     // period in tacts, 11 bits
    int32_t Volume = 0;         // constant level, also the envelope period
    int64_t SweepCounter = 0;   // 16.16
    bool SweepEnabled = false;
    int32_t SweepRate = 0;      // 0..7
    bool SweepIncrease = false;
    int32_t RightShift = 0;     // 0..7
    int32_t TriCounter = 0;     // 0..31
    int64_t LinearCounter = 0;  // 16.16
    int32_t LoadLinearCounter = 0;
    bool TriCounting = false;
    int32_t NoiseType = 0;      // short-period noise when non-zero
    int32_t NoiseReg = 1;       // 15-bit shift register
    bool NoiseToggle = false;
  };

  TNES_APU(TMachine* machine, std::string name);

  // The machine clock in tacts per second.
  void SetClock(int32_t tacts_per_second);
  int32_t Clock() const { return ClockRate; }
  // Produces the samples of the current frame up to the one of this
  // moment: index MulDiv(tacts, sample rate, clock).
  void Render(int32_t tacts, int32_t clock);
  // Completes the frame's samples (silence with the sound off) and starts
  // the next frame at sample 0.
  void EndFrame();

  // 4015h: the length counters that run, and the sample channel's IRQ flag;
  // every other address reads 64.
  uint8_t ReadRegister(uint16_t address) const;
  void WriteRegister(uint16_t address, uint8_t value);

  bool SoundOn = true;
  std::array<TChannel, ChannelCount> Channels{};
  std::array<uint8_t, 20> Registers{};  // 4000h-4013h as last written
  uint8_t Register15 = 0, Register17 = 0;
  std::array<int32_t, ChannelCount> Amplitudes{};  // A..E, 0..65535
  int32_t SamplePosition() const { return Position; }
  TSoundBuffer* Buffer(int channel) const { return Buffers[static_cast<size_t>(channel)]; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

 private:
  void ComputeSteps();
  void RenderSamples(int32_t target);
  // Advances a channel's timer by one sample; true when its waveform steps.
  bool TimerStep(TChannel& channel) const;
  int32_t Level(const TChannel& channel) const;

  TSoundDevice* Collector;
  std::array<TSoundBuffer*, ChannelCount> Buffers{};
  int32_t ClockRate = 1786800;
  int32_t Position = 0;
  // The sample stepping, for RateSeen samples a second.
  int32_t RateSeen = 0;
  int64_t TimerStepSize = 0, LengthStep = 0, LinearStep = 0;
  std::array<int64_t, ChannelCount> EnvelopeSteps{}, SweepSteps{};
  // The sample channel's bookkeeping (it makes no sound).
  int32_t DMCStartAddress = 0, DMCAddress = 0, DMCLength = 0, DMCRemaining = 0;
  bool DMCIRQFlag = false;
  int32_t FrameCounterReset = 0;
};
