/*
 * Holds the display's monitor settings, palette choice and visible rectangle. Each setter clamps
 * its input and calls OnChange through Changed only when a colour-affecting value really changes.
 * The constructor creates the main surface first, so MainSurface, the front of Surfaces, always
 * exists once the device is built. LoadState goes through the same setters, so stored values are
 * clamped again and each real change is signalled.
 */
#include "output/draw_device.h"

#include <algorithm>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TDrawDevice::TDrawDevice(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  CreateSurface();
}

TDrawDevice::~TDrawDevice() = default;

TEmSurface* TDrawDevice::CreateSurface() {
  Surfaces.push_back(std::make_unique<TEmSurface>());
  return Surfaces.back().get();
}

void TDrawDevice::SetColorCount(int32_t n) {
  // Colors is resized to the clamped count, so 300 gives 256 entries; OnChange is not called here.
  Count = std::clamp(n, 0, 256);
  Colors.resize(static_cast<size_t>(Count));
}

void TDrawDevice::SelectPalette(int32_t index) {
  // An out-of-range index falls back to 0. With no palettes the index is still stored, but Colors
  // stays as it was and no change is signalled.
  if (index < 0 || index >= Palettes.Count()) index = 0;
  SelectedPalette = index;
  if (Palettes.Count() == 0) return;
  Colors = Palettes.Get(index).Colors;
  Changed();
}

void TDrawDevice::SetBrightness(int32_t value) {
  value = std::clamp(value, -255, 255);
  // Returning on an equal value means reloading the current setting does not make the computer
  // rebuild the surface palette.
  if (value == BrightnessValue) return;
  BrightnessValue = value;
  Changed();
}

void TDrawDevice::SetContrast(int32_t value) {
  value = std::clamp(value, -100, 100);
  if (value == ContrastValue) return;
  ContrastValue = value;
  Changed();
}

void TDrawDevice::SetHue(int32_t value) {
  value = std::clamp(value, -100, 100);
  if (value == HueValue) return;
  HueValue = value;
  Changed();
}

void TDrawDevice::SetSaturation(int32_t value) {
  value = std::clamp(value, 0, 100);
  if (value == SaturationValue) return;
  SaturationValue = value;
  Changed();
}

TRect TDrawDevice::GetVisibleRect() const {
  const TEmSurface& surface = *MainSurface();
  if (!UseViewport) return {0, 0, surface.Width(), surface.Height()};
  // A viewport reaching past the surface would make presentation and capture
  // read outside the picture; what lies outside is not shown.
  int64_t left = std::clamp<int64_t>(ViewportLeft, 0, surface.Width());
  int64_t top = std::clamp<int64_t>(ViewportTop, 0, surface.Height());
  // Example: left 10 and width 400 on a 320-wide surface give right = clamp(410, 10, 320) = 320,
  // so the width is 310; a negative width counts as 0.
  int64_t right = std::clamp<int64_t>(int64_t(ViewportLeft) + std::max(ViewportWidth, 0), left, surface.Width());
  int64_t bottom = std::clamp<int64_t>(int64_t(ViewportTop) + std::max(ViewportHeight, 0), top, surface.Height());
  return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

void TDrawDevice::SetFrameRate(int32_t rate) { Rate = std::max(rate, 1); }

void TDrawDevice::SaveState(TQrWriter& writer) {
  writer.WriteInteger("Brightness", BrightnessValue);
  writer.WriteInteger("Contrast", ContrastValue);
  writer.WriteInteger("Hue", HueValue);
  writer.WriteInteger("Saturation", SaturationValue);
  writer.WriteInteger("PaletteIndex", SelectedPalette);
}

void TDrawDevice::LoadState(TQrReader& reader) {
  SetBrightness(reader.ReadInteger("Brightness", BrightnessValue));
  SetContrast(reader.ReadInteger("Contrast", ContrastValue));
  SetHue(reader.ReadInteger("Hue", HueValue));
  SetSaturation(reader.ReadInteger("Saturation", SaturationValue));
  SelectPalette(reader.ReadInteger("PaletteIndex", SelectedPalette));
}
