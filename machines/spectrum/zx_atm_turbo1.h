#pragma once
// The ATM Turbo 1: FDFDh bits 0-1 select 128 KB banks of the C000h page.
#include "machines/spectrum/zx_atm.h"

class TZXATMTurbo1 : public TZXATM {
 public:
  TZXATMTurbo1() { FdfdPageMask = 3; }
  const char* ClassName() const override { return "TZXATMTurbo1"; }
};
