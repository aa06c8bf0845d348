#pragma once
// Writes a video file of 24-bit frames through the host's FFmpeg libraries:
// one video stream, every frame a key frame, the container chosen from the
// file name (".avi", ".mkv", ".mp4"). The encoder is chosen by name from
// those the machine offers; the default is lossless.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TEmSurface;

class TVideoRecorder {
 public:
  static constexpr const char* DefaultEncoder = "ffv1";

  TVideoRecorder();
  ~TVideoRecorder();  // closes an open file
  TVideoRecorder(const TVideoRecorder&) = delete;
  TVideoRecorder& operator=(const TVideoRecorder&) = delete;

  // Ignored while a file is open, for values <= 0 or equal to the current one;
  // otherwise rounded down by the size restriction.
  void SetWidth(int32_t value);
  void SetHeight(int32_t value);
  // 0 none, 1 multiples of 2, 2 of 4, 3 of 8; re-rounds the size.
  void SetSizeRestriction(int32_t restriction);
  void SetFrameRate(int32_t fps) { Rate = fps; }
  void SetEncoder(const std::string& name) { Encoder = name; }

  // Creates the file; throws EEmulatorError with the reason and leaves no file.
  void Open(const std::string& file_name);
  // Adds the picture (8-bit through its palette, or 32-bit) at the top-left
  // corner of a frame of the recorder's size.
  void AddFrame(const TEmSurface& picture);
  void Close();

  bool IsOpen() const { return Output != nullptr; }
  int32_t Width() const { return FrameWidth; }
  int32_t Height() const { return FrameHeight; }
  int32_t FrameRate() const { return Rate; }
  int32_t SizeRestriction() const { return Restriction; }
  int64_t FrameIndex() const { return Frames; }
  const std::string& FileName() const { return Name; }

  // Video encoders of this machine's FFmpeg, by name.
  static std::vector<std::string> AvailableEncoders();
  static int32_t RoundSize(int32_t value, int32_t restriction);

 private:
  struct TState;
  void WritePackets(bool flush);
  void Release();
  std::unique_ptr<TState> Output;
  std::string Name, Encoder = DefaultEncoder;
  int32_t FrameWidth = 320, FrameHeight = 200, Rate = 25, Restriction = 3;
  int64_t Frames = 0;
};
