#pragma once
// The Spectrum +2: a 128K in another case, with its own ROM.
#include "machines/spectrum/zx_spectrum128.h"

class TZXSpectrumPlus2 : public TZXSpectrum128 {
 public:
  const char* ClassName() const override { return "TZXSpectrumPlus2"; }
};
