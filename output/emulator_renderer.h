#pragma once
// What a renderer does with the machine's picture, without the window: the
// desktop implements TEmulatorRenderer; the frame composition, frame skipping,
// mouse mapping and the speed line are shared here so every host behaves alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/draw_device.h"

class TQrReader;
class TQrWriter;

// Settings of the presenting renderer, in the order written.
struct TRendererSettings {
  bool Center = true;
  bool Stretch = true;
  bool WaitRetrace = true;
  bool SystemMemory = false;
  bool Flip = false;
  bool FullScreenCenter = true;
  bool FullScreenStretch = true;
  int32_t FullScreenWidth = 640;
  int32_t FullScreenHeight = 480;
  int32_t FullScreenBitCount = 8;
  int32_t RefreshRate = 50;
  bool ShowSpeed = false;
  int32_t SkipCount = 0;  // 0..100

  void Save(TQrWriter& writer) const;
  void Load(TQrReader& reader);
};

// One frame in SkipCount + 1 is shown.
class TFrameSkipper {
 public:
  // True when this call's frame is to be presented.
  bool Present(int32_t skip_count);

 private:
  int32_t Skipped = 0;
};

// Step 4 of presenting: the visible rectangle of the main surface (through
// the filter stage when enabled, else through the surface palette) as a
// 32-bit picture of the visible size. An empty rectangle gives a 0 x 0 picture.
void ComposeFrame(TDrawDevice& display, TEmSurface& target);

// Drawing-area position to picture position for MouseDown / MouseUp.
enum class TPictureFit { Stretch, Center, TopLeft };
void AreaToPicture(TPictureFit fit, int32_t area_width, int32_t area_height, int32_t visible_width,
                   int32_t visible_height, int32_t& x, int32_t& y);

// "FPS: 50; Frequency: 3 500 000" with the widths of the speed line.
std::string SpeedLineText(int32_t frames_per_second, int64_t tacts_per_second);
// Digits grouped in threes from the right by single blanks ("1 234 567").
std::string GroupDigits(int64_t value);

class TEmulatorRenderer {
 public:
  virtual ~TEmulatorRenderer() = default;

  TDrawDevice* Display = nullptr;
  std::function<void()> OnPictureClick;  // the main window takes the focus
  std::function<void()> OnRecreated;     // the main window presents again

  virtual bool IsFullScreen() const { return false; }
  virtual void SetFullScreen(bool full_screen) {}
  virtual bool CanFullScreen() const { return false; }
  virtual void SetPopupMenu(void* menu) {}
  virtual void Restore() {}
  virtual void Present(int32_t frames_per_second, int64_t tacts_per_second) = 0;
  virtual void SaveSettings(TQrWriter& writer) {}
  virtual void LoadSettings(TQrReader& reader) {}
  virtual std::string GetName() const { return {}; }
};

// Renderer classes in registration order; the main window picks by index.
struct TRendererClass {
  std::string Name;
  std::function<std::unique_ptr<TEmulatorRenderer>(void* owner, void* parent_window)> Create;
};
void RegisterRendererClass(const TRendererClass& renderer_class);
void UnregisterRendererClass(const std::string& name);
int RendererClassCount();
const TRendererClass& RendererClass(int index);
int IndexOfRendererClass(const std::string& name);  // -1 when absent
