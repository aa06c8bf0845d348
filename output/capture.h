#pragma once
// What the video and audio capture windows do, without the windows: sizes,
// single pictures, the video file and the sound file, driven once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "output/video_recorder.h"

class TDrawDevice;
class TSoundDevice;
class TQrReader;
class TQrWriter;
class TWaveFileWriter;

class TVideoCapture {
 public:
  static constexpr int32_t MaxPixels = 16384, MaxPercent = 1000;

  explicit TVideoCapture(std::string folder);
  ~TVideoCapture();

  // On connect the pixel size becomes the picture's own size and percents 100.
  void SetDisplay(TDrawDevice* display);
  void SetSizeMode(int32_t mode);  // 0 own size, 1 pixels, 2 percent
  void SetPixelWidth(int32_t v);   // clamped to 1..16384
  void SetPixelHeight(int32_t v);
  void SetPercentWidth(int32_t v);  // clamped to 1..1000
  void SetPercentHeight(int32_t v);
  void SetFolder(const std::string& folder) { PictureFolder = folder; }
  void SetPeriod(int32_t period);  // kept below the display's frame rate

  // Saves the visible picture as the next numbered bitmap; returns its name
  // (empty when there is no display, no folder or an empty picture).
  std::string SingleCapture();
  // Opens a new video file (stopping capture first); throws with the reason.
  void NewFile(const std::string& file_name);
  void StartCapture() { Capturing = Recorder.IsOpen(); }
  void StopCapture() { Capturing = false; }
  void CloseFile();
  // The frame listener. A failed frame stops capturing and is reported once.
  void OnFrame();

  int32_t SizeMode() const { return Mode; }
  int32_t PixelWidth() const { return Width; }
  int32_t PixelHeight() const { return Height; }
  int32_t PercentWidth() const { return PercentX; }
  int32_t PercentHeight() const { return PercentY; }
  const std::string& Folder() const { return PictureFolder; }
  int32_t Period() const { return FramePeriod; }
  bool IsCapturing() const { return Capturing; }
  int32_t PicturesSaved() const { return Pictures; }
  // The display's frame rate / (Period + 1), e.g. "16.6666666666667".
  std::string FramesPerSecondText() const;
  // Frames written, " : ", whole seconds.
  std::string ProgressText() const;
  TVideoRecorder& File() { return Recorder; }

  void SaveSettings(TQrWriter& writer) const;
  void LoadSettings(TQrReader& reader);
  std::function<void(const std::string& message)> OnError;

 private:
  void Recompute();
  int32_t OwnWidth() const;
  int32_t OwnHeight() const;
  TDrawDevice* Display = nullptr;
  int32_t Mode = 0, Width = 0, Height = 0, PercentX = 100, PercentY = 100, FramePeriod = 0;
  std::string PictureFolder;
  int32_t Pictures = 0, FrameCounter = 0;
  bool Capturing = false;
  TVideoRecorder Recorder;
};

class TAudioCapture {
 public:
  explicit TAudioCapture(TSoundDevice* sound);
  ~TAudioCapture();  // completes an open file

  // Creates the WAVE file at the sound device's rate, 16-bit mono; throws on failure.
  void NewFile(const std::string& file_name);
  void Record() { Recording = Writer != nullptr; }
  void Stop() { Recording = false; }
  void CloseFile();
  // The frame listener; mixed tells whether the sound device mixed a new frame
  // in this step (no frame is written twice). A changed sample rate stops recording.
  void OnFrame(bool mixed);

  bool IsRecording() const { return Recording; }
  bool IsOpen() const { return Writer != nullptr; }
  const std::string& FileName() const { return Name; }
  int64_t SamplesWritten() const;
  int64_t Milliseconds() const;
  std::string TimeText() const;  // "1 000"
  std::string SizeText() const;  // bytes of sample data, grouped

 private:
  TSoundDevice* Sound;
  std::unique_ptr<TWaveFileWriter> Writer;
  std::string Name;
  bool Recording = false;
  int32_t Rate = 0;
};
