#pragma once
// The ATM Turbo 2+: FDFDh bits 0-2 as C000h page bits 3-5.
#include "z80/spectrum/zx_atm.h"

class TZXATMTurbo2Plus : public TZXATM {
 public:
  TZXATMTurbo2Plus() {
    FdfdPageMask = 7;
    InstallMemoryManager();
  }
  const char* ClassName() const override { return "TZXATMTurbo2Plus"; }
};
