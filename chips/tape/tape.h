#pragma once
// The cassette recorder: a one-bit signal sampled at a fixed rate (one bit
// per sample, 1 = high level). Playing returns the level under the head and
// moves it by the emulated time elapsed; recording writes the machine's level.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/device.h"
#include "framework/extended.h"

class TTape : public TDevice {
 public:
  enum : uint8_t { Stopped = 0, Playing = 1, Recording = 2 };
  // About 100 minutes at 44 100 bits per second; longer tapes are refused.
  static constexpr int32_t MaxLength = 1 << 28;

  TTape(TMachine* machine, std::string name);
  void Reset() override;

  // The level under the head (time in seconds of emulated time); then the
  // head moves to that time.
  bool LevelAt(TExtended time);
  // Records a level change at the given time while recording.
  void Record(bool level, TExtended time);
  void Seek(int64_t position);
  void RewindToStart() { Seek(0); }
  void WindToEnd() { Seek(int64_t(Length) - 1); }
  void SetLength(int64_t bits);
  void SetState(uint8_t state);
  void SetPaused(bool paused);

  // The recorder's transport commands.
  void Play();
  void Stop();
  void StartRecording();
  void TogglePause() { SetPaused(!Paused); }
  void Clear() { SetLength(0); }

  bool Bit(int64_t index) const;
  void SetBit(int64_t index, bool level);
  // Sets the bits first..last (inclusive) to the level, a byte at a time where it can.
  void FillBits(int64_t first, int64_t last, bool level);
  // The cassette bytes, most significant bit first.
  const std::vector<uint8_t>& Cassette() const { return Bytes; }
  // Replaces the cassette with these bits; the head goes to the start.
  void LoadBits(std::vector<uint8_t> bytes, int64_t bits);
  void Changed() {
    if (OnChange) OnChange();
  }

  int32_t Position = 0;
  int32_t Length = 0;
  uint8_t State = Stopped;
  bool Paused = false;
  int32_t SampleRate = 0;
  TExtended LastTime = 0;
  TExtended Fraction = 0;
  bool LastLevel = false;
  std::function<void()> OnChange;

 private:
  void Move(TExtended time);
  bool RestartTimeBase = true;
  std::vector<uint8_t> Bytes;
};
