// MUL, DIV, ASH and ASHC, executed only when ExtendedArithmetic is set
// (the variant of the chip in the MK-85); the K1801VM1 itself traps them
// to 010. The register is bits 6-8, the operand bits 0-5.
#include <cstdint>

#include "cpu/k1801vm1/k1801vm1.h"
#include "cpu/k1801vm1/k1801vm1_addressing.h"

namespace {
unsigned OperandRegister(unsigned opcode) { return (opcode >> 6) & 7; }
}  // namespace

void TK1801VM1::Multiply(unsigned opcode) {
  unsigned reg = OperandRegister(opcode);
  Inspect<false>(opcode, [this, reg](unsigned source) {
    int32_t product = int32_t{static_cast<int16_t>(R[reg])} * static_cast<int16_t>(source);
    // An odd register keeps only the low word.
    if (!(reg & 1)) R[reg] = static_cast<uint16_t>(static_cast<uint32_t>(product) >> 16);
    R[reg | 1] = static_cast<uint16_t>(product);
    N = product < 0;
    Z = product == 0;
    V = false;
    C = product < -32768 || product > 32767;
  });
}

void TK1801VM1::Divide(unsigned opcode) {
  unsigned reg = OperandRegister(opcode);
  Inspect<false>(opcode, [this, reg](unsigned source) {
    int64_t divisor = static_cast<int16_t>(source);
    if (divisor == 0) {  // registers unchanged
      N = false;
      Z = true;
      V = C = true;
      return;
    }
    int64_t dividend = static_cast<int32_t>(static_cast<uint32_t>(R[reg & 6]) << 16 | R[reg | 1]);
    int64_t quotient = dividend / divisor, remainder = dividend % divisor;
    C = false;
    if (quotient < -32768 || quotient > 32767) {  // registers unchanged
      V = true;
      return;
    }
    R[reg & 6] = static_cast<uint16_t>(quotient);
    R[reg | 1] = static_cast<uint16_t>(remainder);
    N = quotient < 0;
    Z = quotient == 0;
    V = false;
  });
}

// The count is the operand's low six bits, signed: left when positive.
static int ShiftCount(unsigned source) {
  int count = static_cast<int>(source & 077);
  return count >= 32 ? count - 64 : count;
}

void TK1801VM1::ShiftArithmetic(unsigned opcode) {
  unsigned reg = OperandRegister(opcode);
  Inspect<false>(opcode, [this, reg](unsigned source) {
    int count = ShiftCount(source);
    uint16_t value = R[reg];
    bool carry = false, overflow = false;
    for (; count > 0; --count) {
      carry = value & 0x8000;
      uint16_t shifted = static_cast<uint16_t>(value << 1);
      overflow |= ((shifted ^ value) & 0x8000) != 0;
      value = shifted;
    }
    for (; count < 0; ++count) {
      carry = value & 1;
      value = static_cast<uint16_t>((value >> 1) | (value & 0x8000));
    }
    R[reg] = value;
    N = value & 0x8000;
    Z = value == 0;
    V = overflow;
    C = carry;
  });
}

void TK1801VM1::ShiftArithmeticCombined(unsigned opcode) {
  unsigned reg = OperandRegister(opcode);
  Inspect<false>(opcode, [this, reg](unsigned source) {
    int count = ShiftCount(source);
    uint32_t value = static_cast<uint32_t>(R[reg]) << 16 | R[reg | 1];
    bool carry = false, overflow = false;
    for (; count > 0; --count) {
      carry = value & 0x80000000u;
      uint32_t shifted = value << 1;
      overflow |= ((shifted ^ value) & 0x80000000u) != 0;
      value = shifted;
    }
    for (; count < 0; ++count) {
      carry = value & 1;
      value = (value >> 1) | (value & 0x80000000u);
    }
    // An odd register receives the low word only.
    if (!(reg & 1)) R[reg] = static_cast<uint16_t>(value >> 16);
    R[reg | 1] = static_cast<uint16_t>(value);
    N = value & 0x80000000u;
    Z = value == 0;
    V = overflow;
    C = carry;
  });
}
