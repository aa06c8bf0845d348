#pragma once
// The +2A (and the +3 family): four ROM pages, port 1FFDh with its
// all-RAM configurations, no TR-DOS page.
#include "machines/spectrum/zx_spectrum_plus2.h"

class TZXSpectrumPlus2A : public TZXSpectrumPlus2 {
 public:
  TZXSpectrumPlus2A();
  const char* ClassName() const override { return "TZXSpectrumPlus2A"; }

 protected:
  void ComputeRomPage() override;
  bool WriteModelPort(uint16_t port, uint8_t value) override;
};
