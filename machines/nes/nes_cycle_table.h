#pragma once
// The NES processor's timing, installed by the console in its 6502.
#include "cpu/mos6502/mos6502.h"

extern const TMOS6502::TCycleTable NesCycleTable;
