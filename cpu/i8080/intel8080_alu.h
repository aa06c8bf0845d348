#pragma once
// The 8080's arithmetic and flag rules, inlined into the instruction loop.
// Auxiliary carry follows the chip: the ALU subtracts by adding the
// complement, so after SUB, SBB and CMP it holds the inverted borrow out of
// bit 3, and DCR (an addition of FFh) sets it unless the nibble wrapped.
#include "cpu/i8080/intel8080.h"

inline void TIntel8080::Add(uint8_t value) {
  unsigned sum = A + value;
  AC = ((A ^ value ^ sum) >> 4) & 1;
  CY = static_cast<uint8_t>(sum >> 8);
  A = static_cast<uint8_t>(sum);
  SetSZP(A);
}

inline void TIntel8080::Adc(uint8_t value) {
  unsigned sum = A + value + CY;
  AC = ((A ^ value ^ sum) >> 4) & 1;
  CY = static_cast<uint8_t>(sum >> 8);
  A = static_cast<uint8_t>(sum);
  SetSZP(A);
}

inline void TIntel8080::Sub(uint8_t value) {
  unsigned difference = static_cast<unsigned>(A) - value;
  AC = (~(A ^ value ^ difference) >> 4) & 1;
  CY = (difference >> 8) & 1;
  A = static_cast<uint8_t>(difference);
  SetSZP(A);
}

inline void TIntel8080::Sbb(uint8_t value) {
  unsigned difference = static_cast<unsigned>(A) - value - CY;
  AC = (~(A ^ value ^ difference) >> 4) & 1;
  CY = (difference >> 8) & 1;
  A = static_cast<uint8_t>(difference);
  SetSZP(A);
}

inline void TIntel8080::Cmp(uint8_t value) {
  unsigned difference = static_cast<unsigned>(A) - value;
  AC = (~(A ^ value ^ difference) >> 4) & 1;
  CY = (difference >> 8) & 1;
  SetSZP(static_cast<uint8_t>(difference));
}

// The 8080 (unlike the 8085) takes AC from bit 3 of the operands' OR.
inline void TIntel8080::Ana(uint8_t value) {
  AC = ((A | value) >> 3) & 1;
  A &= value;
  CY = 0;
  SetSZP(A);
}

inline void TIntel8080::Xra(uint8_t value) {
  A ^= value;
  AC = 0;
  CY = 0;
  SetSZP(A);
}

inline void TIntel8080::Ora(uint8_t value) {
  A |= value;
  AC = 0;
  CY = 0;
  SetSZP(A);
}

inline uint8_t TIntel8080::Inr(uint8_t value) {
  ++value;
  AC = (value & 0x0F) == 0;
  SetSZP(value);
  return value;
}

inline uint8_t TIntel8080::Dcr(uint8_t value) {
  --value;
  AC = (value & 0x0F) != 0x0F;
  SetSZP(value);
  return value;
}

inline void TIntel8080::Dad(uint16_t value) {
  uint32_t sum = static_cast<uint32_t>(GetHL()) + value;
  CY = static_cast<uint8_t>(sum >> 16);
  SetHL(static_cast<uint16_t>(sum));
}

// The correction goes through the adder, so AC is its carry out of bit 3.
inline void TIntel8080::Daa() {
  uint8_t correction = 0;
  uint8_t carry = CY;
  if (AC || (A & 0x0F) > 9) correction = 0x06;
  if (CY || A > 0x99) {
    correction |= 0x60;
    carry = 1;
  }
  unsigned sum = A + correction;
  AC = ((A ^ correction ^ sum) >> 4) & 1;
  A = static_cast<uint8_t>(sum);
  CY = carry;
  SetSZP(A);
}
