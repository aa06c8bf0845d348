#pragma once
// The interface scale and font size of the settings file ("ScaleM" /
// "ScaleD", "FontSize"). Qt fixes its scale factor when the application
// object is created, so a changed scale takes effect at the next start;
// the font size takes effect at once.
#include <cstdint>
#include <string>

struct TInterfaceScale {
  int32_t ScaleM = 100, ScaleD = 100, FontSize = 10;
};

// Reads the three keys from the settings file without writing it back.
TInterfaceScale ReadInterfaceScale(const std::string& settings_file);
// ScaleM / ScaleD within the offered 100 %..300 %; 1 for unusable values.
double InterfaceScaleFactor(int32_t scale_m, int32_t scale_d);
// Before the application object exists: asks Qt for the scale factor,
// unless the user's environment already sets one.
void PrepareInterfaceScale(const TInterfaceScale& scale);
// The application's font in this many points (8..30).
void ApplyInterfaceFont(int32_t font_size);
