#pragma once
// The sound device "Sound": one buffer per sound source, mixed after each
// frame into the two primary buffers that the sound output plays.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/device.h"
#include "output/sound_buffer.h"

class TSoundDevice : public TDevice {
 public:
  TSoundDevice(TMachine* machine, std::string name);
  ~TSoundDevice() override;

  int32_t FrameSamples() const { return FrameLength; }
  int32_t SampleRate() const { return Rate; }
  bool HasSound = false;  // the machine has a sound source
  bool Stereo() const { return LastStereo; }

  // A source calls this once, while the machine is built.
  TSoundBuffer* AddBuffer(const std::string& device_name, const std::string& buffer_name);
  // Called by the sound output: every buffer takes the new length and is silenced.
  void Setup(int32_t sample_rate, int32_t frame_samples);
  // Averages the sources (after smoothing) into the primaries.
  void Mix(bool stereo);

  int BufferCount() const { return static_cast<int>(Buffers.size()); }
  TSoundBuffer& Buffer(int index) const { return *Buffers.at(static_cast<size_t>(index)); }
  TSoundBuffer& PrimaryLeft() const { return *Buffers[0]; }
  TSoundBuffer& PrimaryRight() const { return *Buffers[1]; }

  // Sample index of a moment of the frame: MulDiv(tacts, SampleRate, clock).
  int32_t SamplePosition(int32_t tacts, int32_t clock_hz) const;

 private:
  std::vector<std::unique_ptr<TSoundBuffer>> Buffers;
  std::vector<int64_t> Left, Right;  // mix accumulators
  int32_t FrameLength = 0;
  int32_t Rate = 0;
  bool LastStereo = false;
};
