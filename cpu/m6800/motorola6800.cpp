/*
 * Holds the 6800's default tact table, along with the reset and interrupt-entry paths. Reset
 * clears the flags, accumulators, X, SP and EAR, loads PC from the reset vector, and drops any
 * pending wait or request before the base device resets. The interrupt entry stacks every register
 * through PushRegisters, jumps through the IRQ vector, clears the request and charges
 * InterruptTacts to LocalTacts.
 */
#include "cpu/m6800/motorola6800.h"

// clang-format off
const TMotorola6800::TTactTable TMotorola6800::DefaultTactTable = {
//  0  1  2  3  4  5  6  7  8  9  A   B  C  D  E  F
    2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 2,  2, 2, 2, 2, 2,   // 0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2, 2,   // 1
    4, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4,  4, 4, 4, 4, 4,   // 2
    4, 4, 4, 4, 4, 4, 4, 4, 2, 5, 2, 10, 2, 2, 9, 12,  // 3
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2, 2,   // 4
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2, 2,   // 5
    7, 2, 2, 7, 7, 2, 7, 7, 7, 7, 7,  2, 7, 7, 4, 7,   // 6
    6, 2, 2, 6, 6, 2, 6, 6, 6, 6, 6,  2, 6, 6, 3, 6,   // 7
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 3, 8, 3, 2,   // 8
    3, 3, 3, 2, 3, 3, 3, 4, 3, 3, 3,  3, 4, 2, 4, 5,   // 9
    5, 5, 5, 2, 5, 5, 5, 6, 5, 5, 5,  5, 6, 8, 6, 7,   // A
    4, 4, 4, 2, 4, 4, 4, 5, 4, 4, 4,  4, 5, 9, 5, 6,   // B
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 3, 2,   // C
    3, 3, 3, 2, 3, 3, 3, 4, 3, 3, 3,  3, 2, 2, 4, 5,   // D
    5, 5, 5, 2, 5, 5, 5, 6, 5, 5, 5,  5, 2, 2, 6, 7,   // E
    4, 4, 4, 2, 4, 4, 4, 5, 4, 4, 4,  4, 2, 2, 5, 6,   // F
};
// clang-format on

TMotorola6800::TMotorola6800(TMachine* machine, std::string name)
    : TProcessorDevice(machine, std::move(name)), TactTable(DefaultTactTable) {}

void TMotorola6800::Reset() {
  C = V = Z = N = I = H = false;
  A = B = 0;
  X = SP = 0;
  // ReadWord is big-endian, so the byte at 0xFFFE becomes the high half of PC.
  PC = ReadWord(ResetVector);
  EAR = 0;
  AfterWAI = false;
  IRQRequest = false;
  TProcessorDevice::Reset();
}

// Push writes at SP and then decrements it, so CC lands at the lowest address and PC low at the
// highest, and RTI's pulls meet them in reverse order.
void TMotorola6800::PushRegisters() {
  Push(static_cast<uint8_t>(PC));
  Push(static_cast<uint8_t>(PC >> 8));
  Push(static_cast<uint8_t>(X));
  Push(static_cast<uint8_t>(X >> 8));
  Push(A);
  Push(B);
  Push(CC());
}

// The Pyldin's handlers mask the interrupt themselves: the entry leaves I
// as it was.
void TMotorola6800::EnterInterrupt() {
  PushRegisters();
  PC = ReadWord(IrqVector);
  // The request is consumed here, so one RequestIRQ gives one entry and the machine must call
  // again for another.
  IRQRequest = false;
  LocalTacts += InterruptTacts;
}
