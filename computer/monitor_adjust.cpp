// The monitor adjustment. Its rounding steps are part of the result: whole
// numbers are rounded half to even and truncated where noted, the lightness
// model's intermediate values are carried as doubles computed in extended
// precision, and the hue function works in single precision.
#include <algorithm>
#include <cmath>

#include "computer/computer.h"

namespace {

using TLong = long double;

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

// Round half to even, as the default floating-point rounding mode does.
int32_t RoundEven(TLong x) { return static_cast<int32_t>(std::nearbyintl(x)); }

float HueValue(float m1, float m2, float h) {
  if (h < 0) h = static_cast<float>(TLong(h) + 255);
  if (h > 255) h = static_cast<float>(TLong(h) - 255);
  if (h < 42.5f) return static_cast<float>(TLong(m1) + ((TLong(m2) - m1) * h + 21.25L) / 42.5L);
  if (h < 128) return m2;
  if (h < 170) return static_cast<float>(TLong(m1) + ((TLong(m2) - m1) * (170 - TLong(h)) + 21.25L) / 42.5L);
  return m1;
}

}  // namespace

TRgb ApplyMonitor(TRgb colour, const TMonitorSettings& m) {
  const int32_t hue_shift = static_cast<int32_t>(std::truncl(TLong(m.Hue) / 100 * 16));
  const int32_t saturation_shift = static_cast<int32_t>(std::truncl(TLong(m.Saturation) / 100 * 255 - 255));
  const TLong f = m.Contrast >= 0 ? 1 + TLong(m.Contrast) / 100 : 1 + TLong(m.Contrast) / 200;

  const int32_t r = Clamp255(RoundEven(colour.R * f) + m.Brightness);
  const int32_t g = Clamp255(RoundEven(colour.G * f) + m.Brightness);
  const int32_t b = Clamp255(RoundEven(colour.B * f) + m.Brightness);
  const TRgb adjusted{uint8_t(r), uint8_t(g), uint8_t(b)};
  if (hue_shift == 0 && saturation_shift == 0) return adjusted;

  const int32_t max = std::max({r, g, b}), min = std::min({r, g, b});
  const int32_t sum = max + min;
  int32_t l = sum * 255 / 510;
  int32_t h, s;
  if (max == min) {
    s = 0;
    h = 255;
  } else {
    const int32_t d = max - min;
    if (l <= 128)
      s = static_cast<int32_t>(std::truncl((TLong(d) * 255 + TLong(sum) / 2) / sum));
    else
      s = static_cast<int32_t>(std::truncl((TLong(d) * 255 + TLong(510 - sum) / 2) / (510 - sum)));
    const double rd = static_cast<double>(((max - r) * 42.5L + TLong(d) / 2) / d);
    const double gd = static_cast<double>(((max - g) * 42.5L + TLong(d) / 2) / d);
    const double bd = static_cast<double>(((max - b) * 42.5L + TLong(d) / 2) / d);
    if (r == max)
      h = static_cast<int32_t>(std::truncl(TLong(bd) - gd));
    else if (g == max)
      h = static_cast<int32_t>(std::truncl(85 + TLong(rd) - bd));
    else
      h = static_cast<int32_t>(std::truncl(170 + TLong(gd) - rd));
    if (h < 0) h += 255;
    if (h > 255) h -= 255;
  }
  s = Clamp255(s);
  l = Clamp255(l);
  if (s == 0) return adjusted;  // a grey keeps its colour

  h = Clamp255(h + hue_shift);
  s = Clamp255(s + saturation_shift);

  const float m2 = l <= 128 ? static_cast<float>(TLong(l) * (s + 255) / 255)
                            : static_cast<float>(l + s - TLong(l) * s / 255);
  const float m1 = static_cast<float>(2 * TLong(l) - m2);
  auto component = [&](TLong hue) {
    return Clamp255(static_cast<int32_t>(std::truncf(HueValue(m1, m2, static_cast<float>(hue)))));
  };
  return {uint8_t(component(h + 85.333333L)), uint8_t(component(h)), uint8_t(component(h - 85.333333L))};
}
