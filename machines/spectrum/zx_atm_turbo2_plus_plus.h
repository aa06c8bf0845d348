#pragma once
// The ATM Turbo 2++: every window from the memory manager.
#include "machines/spectrum/zx_atm.h"

class TZXATMTurbo2PlusPlus : public TZXATM {
 public:
  TZXATMTurbo2PlusPlus() {
    FdfdPageMask = 0;
    InstallMemoryManager();
  }
  const char* ClassName() const override { return "TZXATMTurbo2PlusPlus"; }
};
