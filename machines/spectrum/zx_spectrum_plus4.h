#pragma once
// Behaves as the 48K; a catalogue entry of its own with its own ROM.
#include "machines/spectrum/zx_spectrum48.h"

class TZXSpectrumPlus4 : public TZXSpectrum48 {
 public:
  const char* ClassName() const override { return "TZXSpectrumPlus4"; }
};
