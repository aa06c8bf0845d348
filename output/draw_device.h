#pragma once
// The display device "Display": the machine's surfaces, its colours before
// the monitor adjustment, the monitor settings and the visible rectangle.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/device.h"
#include "output/distorter.h"
#include "output/em_color.h"
#include "output/em_palettes.h"
#include "output/em_surface.h"

struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool operator==(const TRect&) const = default;
};

class TDrawDevice : public TDevice {
 public:
  TDrawDevice(TMachine* machine, std::string name);
  ~TDrawDevice() override;

  // A new surface owned by the display (machines make glyph surfaces so).
  TEmSurface* CreateSurface();
  TEmSurface* MainSurface() const { return Surfaces.front().get(); }
  int SurfaceCount() const { return static_cast<int>(Surfaces.size()); }

  int32_t ColorCount() const { return Count; }
  void SetColorCount(int32_t n);  // clamped to 0..256; Colors follows; no OnChange
  // The machine's colours before the monitor adjustment; may be longer or
  // shorter than ColorCount after a palette was selected.
  std::vector<TRgb> Colors;

  // The palettes of the machine's description; selecting one replaces Colors.
  TEmPalettes Palettes;
  int32_t PaletteIndex() const { return SelectedPalette; }
  void SelectPalette(int32_t index);

  int32_t Brightness() const { return BrightnessValue; }
  int32_t Contrast() const { return ContrastValue; }
  int32_t Hue() const { return HueValue; }
  int32_t Saturation() const { return SaturationValue; }
  void SetBrightness(int32_t value);  // -255..255
  void SetContrast(int32_t value);    // -100..100
  void SetHue(int32_t value);         // -100..100
  void SetSaturation(int32_t value);  // 0..100

  TDistorter& Distorter() { return Filter; }

  bool UseViewport = false;
  int32_t ViewportLeft = 0, ViewportTop = 0, ViewportWidth = 0, ViewportHeight = 0;
  // The shown rectangle: the viewport when used, else the whole main
  // surface, always clipped to the main surface (possibly empty).
  TRect GetVisibleRect() const;
  int32_t VisibleLeft() const { return GetVisibleRect().Left; }
  int32_t VisibleTop() const { return GetVisibleRect().Top; }
  int32_t VisibleWidth() const { return GetVisibleRect().Width(); }
  int32_t VisibleHeight() const { return GetVisibleRect().Height(); }

  int32_t FrameRate() const { return Rate; }
  void SetFrameRate(int32_t rate);  // at least 1

  // Called after a monitor setting or the palette changed; the computer
  // rebuilds the surface palette.
  std::function<void()> OnChange;

  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<std::unique_ptr<TEmSurface>> Surfaces;
  int32_t Count = 0;
  int32_t SelectedPalette = 0;
  int32_t BrightnessValue = 0, ContrastValue = 0, HueValue = 0, SaturationValue = 100;
  TDistorter Filter;
  int32_t Rate = 50;
};
