#pragma once
// A PCM WAVE file written a frame at a time. The file is built beside its
// target and replaces it only when Close succeeds.
#include <cstdint>
#include <memory>
#include <string>

class TSafeFileStream;
class TSoundDevice;
struct sf_private_tag;

class TWaveFileWriter {
 public:
  // 8 bits (unsigned) or 16 bits (signed little-endian), 1 or 2 channels.
  TWaveFileWriter(const std::string& path, int32_t sample_rate, int32_t bits, int32_t channels);
  ~TWaveFileWriter();  // abandons the file unless closed
  TWaveFileWriter(const TWaveFileWriter&) = delete;
  TWaveFileWriter& operator=(const TWaveFileWriter&) = delete;

  // Writes samples of the 0..65535 range (32768 the middle); stereo frames
  // interleave left and right.
  void WriteSamples(const int32_t* left, const int32_t* right, int32_t count);
  // The mixed frame of the sound device: in stereo files both primaries,
  // in mono files the left primary, or the average of both when the device
  // mixed in stereo.
  void WriteFrame(const TSoundDevice& sound);
  void Close();

  int64_t SamplesWritten() const { return Written; }
  int32_t Channels() const { return ChannelCount; }

 private:
  std::unique_ptr<TSafeFileStream> Stream;
  sf_private_tag* File = nullptr;
  int32_t ChannelCount;
  int64_t Written = 0;
};
