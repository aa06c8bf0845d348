#pragma once
// The streaming sound output on SDL audio. Frames go into a ring of
// one-frame segments that the audio callback plays in order; Submit blocks
// while every segment is still waiting to be played, so the machine runs at
// the speed of the sound card's clock. The callback plays silence when the
// ring runs dry instead of repeating old segments, and a watchdog stops
// playback shortly after the last submitted frame.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/emulator_sounder.h"

class TDirectSoundSounder : public TEmulatorSounder {
 public:
  static constexpr int32_t LowestFrequency = 11025;
  static constexpr int32_t HighestFrequency = 96000;

  explicit TDirectSoundSounder(TMachine* machine);
  ~TDirectSoundSounder() override;

  // Starts the host audio and reads the device's limits; throws
  // EEmulatorError when there is no usable audio device.
  void Initialize() override;
  // (Re)opens the device with the current settings and sets up the sound device.
  void Apply() override;
  bool Submit() override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;
  bool IsStereo() const override { return ChannelsCount == 2; }
  void Stop() override;
  std::string GetName() const override { return "Direct Sound"; }
  // Only an open device with sound on blocks in Submit; otherwise the timer
  // paces, so a silenced output does not let the machine run away.
  bool PacesEmulation() const override { return SoundEnabled && Device != 0; }

  int32_t Frequency() const { return FrequencyValue; }
  int32_t Bits() const { return BitsCount; }
  int32_t Channels() const { return ChannelsCount; }
  int32_t Volume() const { return VolumeValue; }  // hundredths of a decibel, -10000..0
  int32_t Buffers() const { return BuffersCount; }
  int32_t MinFrequency() const { return LowFrequency; }
  int32_t MaxFrequency() const { return HighFrequency; }
  int32_t MaxBits() const { return BitsLimit; }
  int32_t MaxChannels() const { return ChannelsLimit; }
  // The rates of the usual list that the device takes, for the settings window.
  std::vector<int32_t> OfferedFrequencies() const;

  void SetFrequency(int32_t hz);
  void SetBits(int32_t bits);
  void SetChannels(int32_t channels);
  void SetVolume(int32_t volume);
  void SetBuffers(int32_t count);

  bool SoundEnabled = true;

  // For tests: steady-clock microseconds when the callback last played a
  // submitted segment, and the number of callbacks that ran dry.
  uint64_t LastPlayedTime() const { return LastPlayed.load(); }
  uint64_t Underruns() const { return DryCallbacks.load(); }
  // Sample frames the device has taken, silence included: the sound clock.
  uint64_t DeliveredSamples() const { return Delivered.load(); }
  int32_t FrameSampleCount() const { return FrameSamples; }
  bool Playing() const;

 private:
  static void AudioCallback(void* self, uint8_t* stream, int length);
  void Play(uint8_t* stream, int length);
  void Close();
  bool Open(int32_t frequency, int32_t bits, int32_t channels);
  void StartWatchdog();
  void StopWatchdog();
  void ConvertFrame(uint8_t* segment) const;
  uint8_t SilenceByte() const { return BitsCount == 8 ? 0x80 : 0x00; }

  int32_t FrequencyValue = 11025, BitsCount = 8, ChannelsCount = 1, VolumeValue = 0, BuffersCount = 3;
  int32_t BitsLimit = 8, ChannelsLimit = 1, LowFrequency = 11025, HighFrequency = 11025;
  bool AudioStarted = false;
  uint32_t Device = 0;  // SDL audio device id, 0 when closed
  int32_t OpenFrequency = 0, OpenBits = 0, OpenChannels = 0, OpenBuffers = 0;

  // The ring, shared with the callback under RingLock.
  mutable std::mutex RingLock;
  std::condition_variable SegmentPlayed;
  std::vector<uint8_t> Ring;
  int32_t SegmentBytes = 0;
  int32_t FrameSamples = 0;
  int32_t WriteSegment = 0, ReadSegment = 0, ReadOffset = 0, Filled = 0;
  bool IsPlaying = false;
  std::vector<uint8_t> Scratch;

  // The watchdog touches only these atomics and Stop.
  std::atomic<int> WatchdogCounter{0};
  std::atomic<bool> WatchdogEnd{false};
  std::mutex WatchdogLock;
  std::condition_variable WatchdogWake;
  std::thread Watchdog;

  std::atomic<uint64_t> LastPlayed{0};
  std::atomic<uint64_t> DryCallbacks{0};
  std::atomic<uint64_t> Delivered{0};
};

// Samples per audio callback for a rate and a ring of that many samples.
uint16_t CallbackSamples(int32_t frequency, int32_t ring_samples);

// Registers the desktop's output classes (idempotent).
void RegisterDesktopSounders();
