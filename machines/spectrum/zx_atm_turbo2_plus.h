#pragma once
// The ATM Turbo 2+: the memory manager, with FDFDh bits 0-2 as page bits 3-5
// of the RAM windows that take their low bits from 7FFDh.
#include "machines/spectrum/zx_atm.h"

class TZXATMTurbo2Plus : public TZXATM {
 public:
  TZXATMTurbo2Plus() {
    FdfdPageMask = 7;
    InstallMemoryManager();
  }
  const char* ClassName() const override { return "TZXATMTurbo2Plus"; }
};
