#pragma once
// Base of every concrete machine: the display and sound devices, key help,
// status indicators, host input entry points, the frame entry point and the
// monitor adjustment that turns the machine's colours into the surface palette.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/em_actions.h"
#include "framework/machine.h"
#include "framework/virtual_keys.h"
#include "output/em_color.h"

class TDrawDevice;
class TProcessorDevice;
class TSoundDevice;

// Host modifier state passed with keys and mouse events.
using TShiftState = uint16_t;
enum : TShiftState {
  ShiftKey = 1,
  AltKey = 2,
  CtrlKey = 4,
  LeftButton = 8,
  RightButton = 16,
  MiddleButton = 32,
};
enum class TMouseButton { Left, Right, Middle };

struct TDiskGeometry {
  int32_t BytesPerSector = 0;
  int32_t SectorsPerTrack = 0;
  int32_t TracksPerSide = 0;
  int32_t Sides = 0;
  bool operator==(const TDiskGeometry&) const = default;
};

struct TDiskImages {
  std::vector<std::string> FileNames;  // one per drive; the count is its size
};

struct TMonitorSettings {
  int32_t Brightness = 0;   // -255..255
  int32_t Contrast = 0;     // -100..100
  int32_t Hue = 0;          // -100..100
  int32_t Saturation = 100; // 0..100
};

// The monitor adjustment of one colour: contrast and brightness, then hue
// and saturation through a lightness model on a 0..255 scale.
TRgb ApplyMonitor(TRgb colour, const TMonitorSettings& monitor);

class TComputer : public TMachine {
 public:
  TComputer();
  ~TComputer() override;

  TDrawDevice* Display() const { return DisplayDevice; }
  TSoundDevice* Sound() const { return SoundDevice; }

  // Key-help rows; InitKeyHelp fills them on first use.
  const TEmActions& KeyHelp();
  void AddKeyHelp(std::string description, std::string keys) { Help.Add(std::move(description), std::move(keys), false); }
  void AddDeviceHelp(std::string description, std::string keys) { Help.Add(std::move(description), std::move(keys), true); }

  bool ShowInformation = true;
  std::string DisketteFolder;
  std::function<void(bool active)> OnActiveChanged;
  // True after the main window received a key, false once it was deactivated.
  bool KeyboardFocus = false;

  void ActiveChanged(bool active) override;
  void SaveSettings(TQrWriter& writer) override;
  void LoadSettings(TQrReader& reader) override;

  virtual void UpdateLeds() {}
  virtual void InitKeyHelp() {}
  // Rebuilds the main surface's palette from the display's colours through
  // the monitor adjustment; entries from the colour count on become black.
  virtual void UpdatePalette();
  // Runs the machine for a frame (or a step-mode slice); returns tacts run.
  virtual int32_t RunFrame(int32_t tacts) { return tacts; }
  virtual void KeyDown(uint16_t& key, TShiftState shift) {}
  virtual void KeyUp(uint16_t& key, TShiftState shift) {}
  virtual void KeyPress(char& character) {}
  // Host scan code in bits 0..7, extended-key flag in bit 8.
  virtual void ScanKeyDown(uint16_t key_data) {}
  virtual void ScanKeyUp(uint16_t key_data) {}
  virtual void MouseMove(int32_t dx, int32_t dy) {}
  virtual void MouseWheel(TShiftState shift, int32_t wheel_delta, int32_t x, int32_t y) {}
  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {}
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {}
  // Machines close their sound buffers for the frame here.
  virtual void EndFrame() {}
  // Geometry of a disk image of that size; all 0 when unknown.
  virtual TDiskGeometry GetDiskGeometry(int64_t image_size) { return {}; }
  // "sides x tracks x sectors x bytes" (e.g. "2x80x16x256"); extra is 0.
  virtual std::string GetDiskGeometryText(int64_t image_size, int32_t& extra);
  virtual TDiskImages GetDiskImages() { return {}; }
  virtual void SetDiskImages(const TDiskImages& images) {}
  // How a character is typed on this machine's keyboard through host keys
  // (scripts type text with it); the US keyboard's way unless the machine's
  // keyboard differs, none when it cannot be typed.
  virtual std::optional<TTypedKey> TypedKey(char character) const { return KeyForCharacter(character); }
  // Frames one typed character takes, its key held for the first half:
  // firmware that waits between keys needs more.
  virtual int32_t TypingFrames() const { return 6; }
  // What the screen shows now, as lines of text (UTF-8) on the machine's own
  // character grid, trailing blanks trimmed; empty when the machine cannot tell.
  virtual std::vector<std::string> ScreenText() { return {}; }

  // The host reports the key held now, and the main window has the keyboard.
  bool IsHostKeyDown(uint16_t virtual_key) const;
  TRgb ApplyMonitor(TRgb colour) const;
  TLeds& Leds() const;

  // A frame never runs more than this many frames' worth of tacts: a corrupt
  // state, or a fault that keeps setting the processor's clock back, ends the
  // frame with a log line instead of hanging the program.
  static constexpr int32_t FrameBound = 4;

  // Frame length in tacts: Frequency div the display's frame rate.
  int32_t FrameTacts() const override;

 protected:
  // How one RunFrame call is run. A call with at least a frame of tacts runs
  // the processor to the end of the current frame; a shorter call (step mode)
  // runs a slice of that many tacts, never past the frame's end. A frame
  // starts (FrameStart true: the processor's tacts are rolled over, and the
  // machine raises its frame interrupt and tests its timers before running)
  // only once the processor has run a whole frame of tacts, or at power-on.
  struct TFrameSlice {
    bool FrameStart = false;
    int32_t Target = 0;  // run the processor until LocalTacts reaches it
    int32_t Start = 0;   // LocalTacts when the slice began, after the rollover
    int64_t Budget = 0;  // instructions the slice may still run (FrameBound frames of tacts)
  };
  TFrameSlice BeginSlice(TProcessorDevice& processor, int32_t tacts);
  // Runs the processor until LocalTacts reaches the target (the slice's, or
  // an earlier one such as the end of a scanline) within the slice's
  // instruction budget; past the budget the clock is set to the target and
  // the frame ends there.
  void RunSlice(TProcessorDevice& processor, TFrameSlice& slice) { RunSlice(processor, slice, slice.Target); }
  void RunSlice(TProcessorDevice& processor, TFrameSlice& slice, int32_t target);
  // Tacts the slice ran, for RunFrame's result.
  static int32_t SliceTacts(const TProcessorDevice& processor, const TFrameSlice& slice);
  // The processor has reached the end of its frame: draw the rest of the
  // picture and close the sound buffers.
  bool FrameComplete(const TProcessorDevice& processor) const;

 private:
  void ReportFrameBound(const char* what, int64_t tacts);
  TEmActions Help;
  int BoundReports = 0;  // log lines written about the frame bound
  bool HelpReady = false;
  TDrawDevice* DisplayDevice;
  TSoundDevice* SoundDevice;
};
