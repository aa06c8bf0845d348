/*
 * Sizes, single pictures, video recording and sound recording, driven once per frame.
 * TVideoCapture holds a size both in pixels and in percent of the display's visible picture, and
 * Recompute keeps the two in step by mode: 0 copies the display's size, 1 derives percents from
 * pixels, 2 derives pixels from percents. NewFile opens the recorder, StartCapture arms it, and
 * OnFrame adds one frame out of every Period + 1. TAudioCapture owns a WAVE writer that NewFile
 * creates, Record arms and OnFrame feeds while the device's sample rate stays the one the file was
 * opened with.
 */
#include "output/capture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/emulator_renderer.h"
#include "output/picture_file.h"
#include "output/sound_device.h"
#include "output/wave_file_writer.h"

TVideoCapture::TVideoCapture(std::string folder) : PictureFolder(std::move(folder)) {
  Recorder.SetSizeRestriction(0);
}

TVideoCapture::~TVideoCapture() = default;

// Zero when no display is connected; SingleCapture and OnFrame treat a zero size as nothing to
// capture.
int32_t TVideoCapture::OwnWidth() const { return Display ? Display->VisibleWidth() : 0; }
int32_t TVideoCapture::OwnHeight() const { return Display ? Display->VisibleHeight() : 0; }

// A null display only disconnects and keeps the sizes. Otherwise pixels reset to the display's own
// size and percents to 100, then Recompute applies the current mode.
void TVideoCapture::SetDisplay(TDrawDevice* display) {
  Display = display;
  if (!Display) return;
  Width = std::clamp(OwnWidth(), 1, MaxPixels);
  Height = std::clamp(OwnHeight(), 1, MaxPixels);
  PercentX = PercentY = 100;
  Recompute();
}

// Mode 1 example: own width 512 and Width 768 give PercentX 150. Mode 2: own width 512 and
// PercentX 50 give Width 256. Products are taken in 64 bits, and mode 1 leaves percents unchanged
// when the own size is zero.
void TVideoCapture::Recompute() {
  int32_t own_w = OwnWidth(), own_h = OwnHeight();
  if (Mode == 0) {
    Width = std::clamp(own_w, 1, MaxPixels);
    Height = std::clamp(own_h, 1, MaxPixels);
    PercentX = PercentY = 100;
  } else if (Mode == 1) {
    if (own_w > 0) PercentX = std::clamp(int32_t(int64_t(Width) * 100 / own_w), 1, MaxPercent);
    if (own_h > 0) PercentY = std::clamp(int32_t(int64_t(Height) * 100 / own_h), 1, MaxPercent);
  } else {
    Width = std::clamp(int32_t(int64_t(own_w) * PercentX / 100), 1, MaxPixels);
    Height = std::clamp(int32_t(int64_t(own_h) * PercentY / 100), 1, MaxPixels);
  }
}

void TVideoCapture::SetSizeMode(int32_t mode) {
  // Out-of-range modes clamp to the ends, so 5 becomes 2.
  Mode = std::clamp(mode, 0, 2);
  Recompute();
}
void TVideoCapture::SetPixelWidth(int32_t v) {
  Width = std::clamp(v, 1, MaxPixels);
  Recompute();
}
void TVideoCapture::SetPixelHeight(int32_t v) {
  Height = std::clamp(v, 1, MaxPixels);
  Recompute();
}
void TVideoCapture::SetPercentWidth(int32_t v) {
  PercentX = std::clamp(v, 1, MaxPercent);
  Recompute();
}
void TVideoCapture::SetPercentHeight(int32_t v) {
  PercentY = std::clamp(v, 1, MaxPercent);
  Recompute();
}

// Period is the number of frames skipped between captured ones. With no display, 50 frames per
// second is assumed, which allows 0..49.
void TVideoCapture::SetPeriod(int32_t period) {
  int32_t rate = Display ? Display->FrameRate() : 50;
  FramePeriod = std::clamp(period, 0, std::max(rate - 1, 0));
}

std::string TVideoCapture::FramesPerSecondText() const {
  double rate = Display ? Display->FrameRate() : 0;
  // At 50 frames per second and Period 2, this gives 50 / 3 = 16.666...
  return FormatGeneral(rate / (FramePeriod + 1), 15);
}

std::string TVideoCapture::ProgressText() const {
  // A recorder rate of zero counts as 1, so the seconds part never divides by zero.
  int32_t rate = Recorder.FrameRate() > 0 ? Recorder.FrameRate() : 1;
  return std::to_string(Recorder.FrameIndex()) + " : " + std::to_string(Recorder.FrameIndex() / rate);
}

std::string TVideoCapture::SingleCapture() {
  if (!Display || PictureFolder.empty() || OwnWidth() <= 0 || OwnHeight() <= 0) return {};
  std::string folder = IncludeTrailingSeparator(NormalizeSeparators(PictureFolder));
  std::error_code ec;
  // A folder that cannot be created leaves its error in ec, which is not checked.
  std::filesystem::create_directories(folder, ec);
  TEmSurface picture;
  CapturePicture(*Display, Width, Height, picture);
  std::string name = NextCaptureFileName(folder);
  SaveBmpFile(name, picture);
  ++Pictures;
  return name;
}

// Capture stops and any open file closes before the target is deleted and reopened. The file's
// rate is the integer display rate / (Period + 1), so 50 and Period 2 give 16.
void TVideoCapture::NewFile(const std::string& file_name) {
  Capturing = false;
  if (Recorder.IsOpen()) Recorder.Close();
  std::remove(file_name.c_str());
  Recorder.SetWidth(Width);
  Recorder.SetHeight(Height);
  int32_t rate = Display ? Display->FrameRate() / (FramePeriod + 1) : 0;
  Recorder.SetFrameRate(rate);
  FrameCounter = 0;
  Recorder.Open(file_name);
}

void TVideoCapture::CloseFile() {
  Capturing = false;
  if (Recorder.IsOpen()) Recorder.Close();
}

// The counter steps 1, 2, ... and wraps at Period + 1. With Period 2 the values are 1, 2, 0, so
// every third frame is captured, starting with the third after NewFile.
void TVideoCapture::OnFrame() {
  if (!Capturing || !Display || !Recorder.IsOpen()) return;
  FrameCounter = (FrameCounter + 1) % (FramePeriod + 1);
  if (FrameCounter != 0) return;
  if (OwnWidth() <= 0 || OwnHeight() <= 0) return;  // nothing to show this frame
  try {
    TEmSurface picture;
    // Uses the recorder's size, not Width and Height, so frames keep matching the open file if the
    // sizes change later.
    CapturePicture(*Display, Recorder.Width(), Recorder.Height(), picture);
    Recorder.AddFrame(picture);
  } catch (const EEmulatorError& e) {
    // Only EEmulatorError is caught here; any other exception leaves this method.
    Capturing = false;  // report once, not at every frame
    if (OnError) OnError(e.what());
  }
}

void TVideoCapture::SaveSettings(TQrWriter& w) const {
  w.BeginGroup("TVideoCaptureForm");
  w.WriteInteger("SizeMode", Mode);
  w.WriteInteger("PixelWidth", Width);
  w.WriteInteger("PixelHeight", Height);
  w.WriteInteger("PercentWidth", PercentX);
  w.WriteInteger("PercentHeight", PercentY);
  w.WriteString("Folder", PictureFolder);
  w.WriteInteger("Period", FramePeriod);
  w.EndGroup("TVideoCaptureForm");
}

// The mode is read first but applied last, so the final Recompute follows the loaded mode; each
// setter before it recomputes under the mode already in force.
void TVideoCapture::LoadSettings(TQrReader& r) {
  r.BeginGroup("TVideoCaptureForm");
  int32_t mode = r.ReadInteger("SizeMode", Mode);
  SetPixelWidth(r.ReadInteger("PixelWidth", Width));
  SetPixelHeight(r.ReadInteger("PixelHeight", Height));
  SetPercentWidth(r.ReadInteger("PercentWidth", PercentX));
  SetPercentHeight(r.ReadInteger("PercentHeight", PercentY));
  SetFolder(r.ReadString("Folder", PictureFolder));
  SetPeriod(r.ReadInteger("Period", FramePeriod));
  SetSizeMode(mode);
  r.EndGroup("TVideoCaptureForm");
}

TAudioCapture::TAudioCapture(TSoundDevice* sound) : Sound(sound) {}

// Exceptions from closing are swallowed so that destruction never throws.
TAudioCapture::~TAudioCapture() {
  try {
    CloseFile();
  } catch (const std::exception&) {
  }
}

// Throws when there is no sound device. Any earlier file is closed first, the rate is fixed at the
// device's current one, and recording stays off until Record.
void TAudioCapture::NewFile(const std::string& file_name) {
  if (!Sound) throw EEmulatorError("The machine has no sound");
  CloseFile();
  std::remove(file_name.c_str());
  Rate = Sound->SampleRate();
  Writer = std::make_unique<TWaveFileWriter>(file_name, Rate, 16, 1);
  Name = file_name;
  Recording = false;
}

void TAudioCapture::CloseFile() {
  Recording = false;
  if (Writer) {
    Writer->Close();
    Writer.reset();
  }
  Name.clear();
}

// A step in which nothing was mixed writes nothing, so no frame is written twice. After a rate
// change, Record arms recording again only for it to stop at the next mixed frame while the rates
// still differ.
void TAudioCapture::OnFrame(bool mixed) {
  if (!Recording || !Writer || !mixed || Sound->FrameSamples() == 0) return;
  if (Sound->SampleRate() != Rate) {
    Recording = false;  // the file's rate no longer matches the samples
    return;
  }
  Writer->WriteFrame(*Sound);
}

int64_t TAudioCapture::SamplesWritten() const { return Writer ? Writer->SamplesWritten() : 0; }

int64_t TAudioCapture::Milliseconds() const {
  // 44100 samples at 44100 Hz give 1000 ms; a zero rate gives 0.
  return Rate > 0 ? std::llround(double(SamplesWritten()) * 1000.0 / Rate) : 0;
}

std::string TAudioCapture::TimeText() const { return GroupDigits(Milliseconds()); }
// Two bytes per 16-bit mono sample, so 22050 samples show as 44100 bytes.
std::string TAudioCapture::SizeText() const { return GroupDigits(SamplesWritten() * 2); }
