/*
 * Reads the scale and font values from the settings file and applies them. The scale ratio becomes
 * QT_SCALE_FACTOR before the application object exists, and the font size is set on the running
 * application.
 */
#include "host/interface_scale.h"

#include <QApplication>
#include <QFont>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "framework/folders.h"
#include "framework/settings_tree.h"

TInterfaceScale ReadInterfaceScale(const std::string& settings_file) {
  TInterfaceScale scale;
  // A missing file yields the defaults, 100/100 and 10 points; an existing file supplies the same
  // defaults for absent keys.
  if (!FileExists(settings_file)) return scale;
  TQrBinaryGroupFiler settings(settings_file, false);
  scale.ScaleM = settings.Reader().ReadInteger("ScaleM", scale.ScaleM);
  scale.ScaleD = settings.Reader().ReadInteger("ScaleD", scale.ScaleD);
  scale.FontSize = settings.Reader().ReadInteger("FontSize", scale.FontSize);
  return scale;
}

double InterfaceScaleFactor(int32_t scale_m, int32_t scale_d) {
  if (scale_m <= 0 || scale_d <= 0) return 1.0;
  // For example, 150/100 gives 1.5, 50/100 is raised to 1.0, and 400/100 is cut to 3.0.
  return std::clamp(double(scale_m) / scale_d, 1.0, 3.0);
}

void PrepareInterfaceScale(const TInterfaceScale& scale) {
  const double factor = InterfaceScaleFactor(scale.ScaleM, scale.ScaleD);
  // Factor 1.0 sets nothing, and an existing QT_SCALE_FACTOR takes precedence; std::to_string
  // writes six decimals, for example 1.500000.
  if (factor == 1.0 || std::getenv("QT_SCALE_FACTOR")) return;
  setenv("QT_SCALE_FACTOR", std::to_string(factor).c_str(), 0);
}

void ApplyInterfaceFont(int32_t font_size) {
  QFont font = QApplication::font();
  font.setPointSize(std::clamp(font_size, 8, 30));
  QApplication::setFont(font);
}
