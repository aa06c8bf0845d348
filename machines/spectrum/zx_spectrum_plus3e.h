#pragma once
// The Spectrum +3e: a +3 running the extended ROMs.
#include "machines/spectrum/zx_spectrum_plus3.h"

class TZXSpectrumPlus3E : public TZXSpectrumPlus3 {
 public:
  const char* ClassName() const override { return "TZXSpectrumPlus3E"; }
};
