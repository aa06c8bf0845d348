#pragma once
// One frame of samples of one sound source (0..65535, 32768 the middle),
// with its channel routing and optional low-pass smoothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TQrReader;
class TQrWriter;

class TSoundBuffer {
 public:
  TSoundBuffer(std::string device_name, std::string name, int32_t count);

  const std::string& DeviceName() const { return Device; }
  const std::string& Name() const { return BufferName; }
  int32_t Count() const { return static_cast<int32_t>(Samples.size()); }
  void Resize(int32_t count) { Samples.assign(static_cast<size_t>(count > 0 ? count : 0), 0); }

  // Samples first..min(last, Count - 1); nothing when first lies beyond.
  void FillRange(int32_t first, int32_t last, int32_t value);
  void Fill(int32_t value);
  int32_t Get(int32_t index) const { return In(index) ? Samples[static_cast<size_t>(index)] : 0; }
  void Set(int32_t index, int32_t value) {
    if (In(index)) Samples[static_cast<size_t>(index)] = value;
  }
  const int32_t* Data() const { return Samples.data(); }
  int32_t* Data() { return Samples.data(); }

  uint8_t Channel() const { return ChannelValue; }  // 0 both, 1 left, 2 right, 3 by the pans
  void SetChannel(uint8_t channel);
  int32_t LeftPan = 256, RightPan = 256;  // 0..256, used with channel 3; both full as channel 0 sets them
  bool Smooth = false;
  int32_t SmoothValue() const { return Strength; }
  void SetSmoothValue(int32_t value);  // 1..50
  // The low-pass filter, carried from frame to frame; run before each mix.
  void ApplySmoothing();
  double SmoothState() const { return State; }

  void SaveSettings(TQrWriter& writer, std::string_view group) const;
  void LoadSettings(TQrReader& reader, std::string_view group);

 private:
  bool In(int32_t index) const { return index >= 0 && index < Count(); }
  std::string Device, BufferName;
  std::vector<int32_t> Samples;
  uint8_t ChannelValue = 0;
  int32_t Strength = 1;
  double State = 0;
};
