#pragma once
// MOS 6510: the 6502 core of the Commodore 64. Its on-chip port is kept by
// the machine as the RAM bytes at 0000h and 0001h, so the processor itself
// behaves exactly as a 6502.
#include "cpu/mos6502/mos6502.h"

class TMOS6510 : public TMOS6502 {
 public:
  TMOS6510(TMachine* machine, std::string name);
};
