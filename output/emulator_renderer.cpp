/*
 * Gathers the helpers every presenting host shares: settings persistence, frame skipping, frame
 * composition, mouse mapping, the speed line text and a registry of renderer classes. ComposeFrame
 * turns the display's visible rectangle into a 32-bit target, running the distorter first when it
 * is enabled, and AreaToPicture maps a drawing-area point back into that picture. The registry is
 * a function-local static, so it is constructed before any registration made during static
 * initialization.
 */
#include "output/emulator_renderer.h"

#include <algorithm>
#include <cstdio>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

void TRendererSettings::Save(TQrWriter& writer) const {
  writer.WriteBoolean("Center", Center);
  writer.WriteBoolean("Stretch", Stretch);
  writer.WriteBoolean("WaitRetrace", WaitRetrace);
  writer.WriteBoolean("SystemMemory", SystemMemory);
  writer.WriteBoolean("Flip", Flip);
  writer.WriteBoolean("FullScreenCenter", FullScreenCenter);
  writer.WriteBoolean("FullScreenStretch", FullScreenStretch);
  writer.WriteInteger("FullScreenWidth", FullScreenWidth);
  writer.WriteInteger("FullScreenHeight", FullScreenHeight);
  writer.WriteInteger("FullScreenBitCount", FullScreenBitCount);
  writer.WriteInteger("RefreshRate", RefreshRate);
  writer.WriteBoolean("ShowSpeed", ShowSpeed);
  writer.WriteInteger("SkipCount", SkipCount);
}

void TRendererSettings::Load(TQrReader& reader) {
  // Each read passes the current value as the default, so a missing key leaves that setting
  // unchanged; only SkipCount is clamped.
  Center = reader.ReadBoolean("Center", Center);
  Stretch = reader.ReadBoolean("Stretch", Stretch);
  WaitRetrace = reader.ReadBoolean("WaitRetrace", WaitRetrace);
  SystemMemory = reader.ReadBoolean("SystemMemory", SystemMemory);
  Flip = reader.ReadBoolean("Flip", Flip);
  FullScreenCenter = reader.ReadBoolean("FullScreenCenter", FullScreenCenter);
  FullScreenStretch = reader.ReadBoolean("FullScreenStretch", FullScreenStretch);
  FullScreenWidth = reader.ReadInteger("FullScreenWidth", FullScreenWidth);
  FullScreenHeight = reader.ReadInteger("FullScreenHeight", FullScreenHeight);
  FullScreenBitCount = reader.ReadInteger("FullScreenBitCount", FullScreenBitCount);
  RefreshRate = reader.ReadInteger("RefreshRate", RefreshRate);
  ShowSpeed = reader.ReadBoolean("ShowSpeed", ShowSpeed);
  SkipCount = std::clamp(reader.ReadInteger("SkipCount", SkipCount), 0, 100);
}

bool TFrameSkipper::Present(int32_t skip_count) {
  if (skip_count <= 0) return true;
  // With skip_count 2 the calls return false, false, true, then repeat; a count of 0 or less
  // presents every frame and leaves Skipped untouched.
  if (++Skipped <= skip_count) return false;
  Skipped = 0;
  return true;
}

void ComposeFrame(TDrawDevice& display, TEmSurface& target) {
  TRect visible = display.GetVisibleRect();
  if (visible.Empty()) {
    target.SetSize(0, 0, 32);
    return;
  }
  target.SetSize(visible.Width(), visible.Height(), 32);
  const TEmSurface* source = display.MainSurface();
  if (display.Distorter().Enabled) {
    // The distorter's output is 32-bit and has the main surface's size, so the same visible
    // coordinates index it and ColorAt reads packed values without Palette.
    display.Distorter().Apply(*source);
    source = &display.Distorter().Output();
  }
  for (int32_t y = 0; y < visible.Height(); ++y) {
    uint32_t* out = target.ScanLine32(y);
    for (int32_t x = 0; x < visible.Width(); ++x) out[x] = source->ColorAt(visible.Left + x, visible.Top + y);
  }
}

void AreaToPicture(TPictureFit fit, int32_t area_width, int32_t area_height, int32_t visible_width,
                   int32_t visible_height, int32_t& x, int32_t& y) {
  switch (fit) {
    case TPictureFit::Stretch:
      // Stretch scales in 64 bits: with area 800 wide, visible 320 and x 400, x becomes 400 * 320
      // / 800 = 160; a zero area size leaves the coordinate as it was.
      if (area_width > 0) x = static_cast<int32_t>(int64_t(x) * visible_width / area_width);
      if (area_height > 0) y = static_cast<int32_t>(int64_t(y) * visible_height / area_height);
      break;
    case TPictureFit::Center:
      // Center subtracts half the margin: with area 800, visible 320 and x 400, x becomes 400 -
      // 240 = 160; points in the margin come out negative or past the picture.
      x -= (area_width - visible_width) / 2;
      y -= (area_height - visible_height) / 2;
      break;
    case TPictureFit::TopLeft:
      break;
  }
}

std::string GroupDigits(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A blank goes before each digit that starts a group of three counted from the right: 1234567
    // gets blanks before indexes 1 and 4, giving "1 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string SpeedLineText(int32_t frames_per_second, int64_t tacts_per_second) {
  char fps[16];
  std::snprintf(fps, sizeof fps, "%2d", frames_per_second);
  std::string tacts = GroupDigits(tacts_per_second);
  // The frequency is right-aligned in nine characters, the width of "3 500 000"; longer values are
  // not cut.
  if (tacts.size() < 9) tacts.insert(0, 9 - tacts.size(), ' ');
  return std::string("FPS: ") + fps + "; Frequency: " + tacts;
}

static std::vector<TRendererClass>& Renderers() {
  static std::vector<TRendererClass> classes;
  return classes;
}

void RegisterRendererClass(const TRendererClass& renderer_class) { Renderers().push_back(renderer_class); }

void UnregisterRendererClass(const std::string& name) {
  auto& r = Renderers();
  // Removes every class with exactly this name, case included, while IndexOfRendererClass compares
  // with SameText.
  r.erase(std::remove_if(r.begin(), r.end(), [&](const TRendererClass& c) { return c.Name == name; }), r.end());
}

int RendererClassCount() { return static_cast<int>(Renderers().size()); }
const TRendererClass& RendererClass(int index) { return Renderers().at(static_cast<size_t>(index)); }

int IndexOfRendererClass(const std::string& name) {
  auto& r = Renderers();
  for (size_t i = 0; i < r.size(); ++i)
    if (SameText(r[i].Name, name)) return static_cast<int>(i);
  return -1;
}
