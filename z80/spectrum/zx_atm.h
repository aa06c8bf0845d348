#pragma once
// The ATM Turbo family: 32 RAM pages, port FDFDh for the high page bits and
// the xx1Eh ports that switch 0000h-7FFFh between ROM and RAM.
#include "z80/spectrum/zx_spectrum128.h"

class TZXATM : public TZXSpectrum128 {
 public:
  TZXATM();
  const char* ClassName() const override { return "TZXATM"; }
  void Reset() override;
  void LoadRom() override;
  void UpdateHighPage() override;

 protected:
  bool WriteModelPort(uint16_t port, uint8_t value) override;
  // FDFDh bits used as C000h page bits 3 and up; 0 when the model ignores the port.
  uint8_t FdfdPageMask = 0;
};
