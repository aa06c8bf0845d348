#include "cpu/mos6502/mos6502.h"

// clang-format off
const TMOS6502::TCycleTable TMOS6502::DefaultCycleTable = {
//  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 1
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 3
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 5
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // 7
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // A
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 5, 4, 4, 4, 4,  // B
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // D
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E
    2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,  // F
};
// clang-format on

TMOS6502::TMOS6502(TMachine* machine, std::string name)
    : TProcessorDevice(machine, std::move(name)), CycleTable(DefaultCycleTable) {
  OnReadCode.Bind<&TMOS6502::ReadData>(this);
}

void TMOS6502::Reset() {
  A = X = Y = 0;
  P = 0x22;
  S = 0xFF;
  PC = ReadVector(0xFFFC);
  TProcessorDevice::Reset();
}

// Interrupt entry pushes P with B clear; BRK pushes it with B set instead.
void TMOS6502::Interrupt(uint16_t vector) {
  AddTacts(7);
  Push(static_cast<uint8_t>(PC >> 8));
  Push(static_cast<uint8_t>(PC));
  Push(static_cast<uint8_t>(P & ~FlagB));
  P &= static_cast<uint8_t>(~FlagD);
  PC = ReadVector(vector);
}

// I is left as it was, so a handler may still take an IRQ.
void TMOS6502::NMI() { Interrupt(0xFFFA); }

void TMOS6502::IRQ() {
  if (P & FlagI) return;
  Interrupt(0xFFFE);
  P |= FlagI;
}
