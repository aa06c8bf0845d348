/*
 * Builds the 6510 by passing the machine and name straight to the 6502 constructor.
 */
#include "cpu/mos6502/mos6510.h"

TMOS6510::TMOS6510(TMachine* machine, std::string name) : TMOS6502(machine, std::move(name)) {}
