#pragma once
// The Spectrum +3: the +2A's memory and ports with a disk drive.
#include "machines/spectrum/zx_spectrum_plus2a.h"

class TZXSpectrumPlus3 : public TZXSpectrumPlus2A {
 public:
  const char* ClassName() const override { return "TZXSpectrumPlus3"; }
};
