/*
 * Inline flag arithmetic for TZilog80. Each helper computes a result from A, HL or an operand and
 * writes the separate flag fields FS, FZ, F5, FH, F3, FPV, FN and FC directly, with no packed flag
 * byte. SetSZ53 and the Parity table are the shared steps that most helpers end with. Alu, Rotate
 * and Condition take the three-bit opcode field as their operation number, so the decoders pass
 * those bits straight in. The z80detail accessors map opcode register numbers onto B, C and the
 * halves of DE, HL or the working index register ID.
 */
#pragma once
// Arithmetic, flag and register helpers shared by the instruction files of
// TZilog80. Included only by z80/zilog80*.cpp so that every helper inlines
// into the decoder.
#include <array>

#include "cpu/z80/zilog80.h"

namespace z80detail {

// 1 where the byte has an even number of set bits.
inline constexpr std::array<bool, 256> Parity = [] {
  // Filled at compile time by the immediately invoked lambda, which counts the set bits of each
  // index. For example, 0x03 has two set bits, so its entry is true; 0x07 has three, so its entry
  // is false.
  std::array<bool, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (i >> b) & 1;
    table[static_cast<size_t>(i)] = (bits & 1) == 0;
  }
  return table;
}();

}  // namespace z80detail

// Forces inlining through a GCC/Clang attribute, and inline keeps these header-defined members to
// one definition across every file that includes the header.
#define Z80_INLINE inline __attribute__((always_inline))

// Sets only sign, zero and the two copy bits 5 and 3 from one result byte; H, P/V, N and C are
// left to the caller.
Z80_INLINE void TZilog80::SetSZ53(uint8_t value) {
  FS = (value & 0x80) != 0;
  FZ = value == 0;
  F5 = (value & 0x20) != 0;
  F3 = (value & 0x08) != 0;
}

Z80_INLINE void TZilog80::Add8(uint8_t value, bool carry) {
  unsigned c = carry ? 1u : 0u;
  // Computed unsigned so the ninth bit survives. A=0xFF plus 0x01 gives 0x100, which sets FC, and
  // A becomes 0x00.
  unsigned result = unsigned(A) + value + c;
  // Half carry is a carry out of bit 3: 0x0F plus 0x01 gives 0x10, which is above 0x0F.
  FH = ((A & 0x0F) + (value & 0x0F) + c) > 0x0F;
  // Overflow means both operands share a sign that the result lacks. For 0x7F plus 0x01 the result
  // is 0x80, and (0x7F^~0x01)&(0x7F^0x80)&0x80 gives 0x80, so FPV is set.
  FPV = ((A ^ ~value) & (A ^ result) & 0x80) != 0;
  FC = result > 0xFF;
  FN = false;
  A = static_cast<uint8_t>(result);
  SetSZ53(A);
}

Z80_INLINE void TZilog80::Sub8(uint8_t value, bool carry) {
  int c = carry ? 1 : 0;
  // Signed int so a borrow shows as a negative result. A=0x00 minus 0x01 gives -1, which sets FC,
  // and the cast stores 0xFF.
  int result = int(A) - value - c;
  FH = ((A & 0x0F) - (value & 0x0F) - c) < 0;
  // Overflow means the operands differ in sign and the result's sign differs from A. For 0x80
  // minus 0x01 the result is 0x7F, and (0x80^0x01)&(0x80^0x7F)&0x80 gives 0x80.
  FPV = ((A ^ value) & (A ^ result) & 0x80) != 0;
  FC = result < 0;
  FN = true;
  A = static_cast<uint8_t>(result);
  SetSZ53(A);
}

// As SUB without storing; bits 3 and 5 come from the operand.
Z80_INLINE void TZilog80::Compare(uint8_t value) {
  // A is never written here. FS and FZ come from the low byte of the difference, so 0x10 minus
  // 0x20 gives -16, which sets FS and clears FZ.
  int result = int(A) - value;
  FH = ((A & 0x0F) - (value & 0x0F)) < 0;
  FPV = ((A ^ value) & (A ^ result) & 0x80) != 0;
  FC = result < 0;
  FN = true;
  FS = (result & 0x80) != 0;
  FZ = (result & 0xFF) == 0;
  F5 = (value & 0x20) != 0;
  F3 = (value & 0x08) != 0;
}

Z80_INLINE void TZilog80::And8(uint8_t value) {
  A &= value;
  SetSZ53(A);
  // AND sets half carry, whereas XOR and OR clear it; for all three, P/V holds parity instead of
  // overflow.
  FH = true;
  FPV = z80detail::Parity[A];
  FN = FC = false;
}

Z80_INLINE void TZilog80::Xor8(uint8_t value) {
  A ^= value;
  SetSZ53(A);
  FPV = z80detail::Parity[A];
  FH = FN = FC = false;
}

Z80_INLINE void TZilog80::Or8(uint8_t value) {
  A |= value;
  SetSZ53(A);
  FPV = z80detail::Parity[A];
  FH = FN = FC = false;
}

// ADD, ADC, SUB, SBC, AND, XOR, OR, CP in opcode order.
Z80_INLINE void TZilog80::Alu(int operation, uint8_t value) {
  // Values 0 to 6 each pick one operation, and every other value, including 7, falls to Compare.
  switch (operation) {
    case 0: Add8(value, false); break;
    // FC is read when the call is made, before Add8 overwrites it, so the old carry is the one
    // added.
    case 1: Add8(value, FC); break;
    case 2: Sub8(value, false); break;
    case 3: Sub8(value, FC); break;
    case 4: And8(value); break;
    case 5: Xor8(value); break;
    case 6: Or8(value); break;
    default: Compare(value); break;
  }
}

Z80_INLINE uint8_t TZilog80::Inc8(uint8_t value) {
  // Carry is not touched. Overflow is set only for 0x7F becoming 0x80, and half carry is set when
  // the low nibble rolls over from 0xF, as in 0x2F becoming 0x30. The result is returned, not
  // stored.
  FPV = value == 0x7F;
  FH = (value & 0x0F) == 0x0F;
  FN = false;
  value = static_cast<uint8_t>(value + 1);
  SetSZ53(value);
  return value;
}

Z80_INLINE uint8_t TZilog80::Dec8(uint8_t value) {
  // Overflow is set only for 0x80 becoming 0x7F, and half borrow when the low nibble is 0, as in
  // 0x30 becoming 0x2F.
  FPV = value == 0x80;
  FH = (value & 0x0F) == 0;
  FN = true;
  value = static_cast<uint8_t>(value - 1);
  SetSZ53(value);
  return value;
}

Z80_INLINE uint16_t TZilog80::Add16(uint16_t a, uint16_t b) {
  // S, Z and P/V keep their values. H is the carry out of bit 11, and flags 5 and 3 copy bits 13
  // and 11 of the sum. For example, 0x0FFF plus 0x0001 gives 0x1000, with FH set and FC clear.
  unsigned result = unsigned(a) + b;
  FH = ((a & 0x0FFF) + (b & 0x0FFF)) > 0x0FFF;
  FC = result > 0xFFFF;
  FN = false;
  F5 = (result & 0x2000) != 0;
  F3 = (result & 0x0800) != 0;
  return static_cast<uint16_t>(result);
}

Z80_INLINE void TZilog80::Adc16(uint16_t value) {
  // Unlike Add16, this sets S, Z and P/V from the whole 16-bit HL result. For example, 0x7FFF plus
  // 0x0001 with FC clear gives 0x8000 and sets FPV and FS.
  unsigned c = FC ? 1u : 0u;
  unsigned result = unsigned(HL) + value + c;
  FH = ((HL & 0x0FFF) + (value & 0x0FFF) + c) > 0x0FFF;
  FPV = ((HL ^ ~value) & (HL ^ result) & 0x8000) != 0;
  FC = result > 0xFFFF;
  FN = false;
  HL = static_cast<uint16_t>(result);
  FS = (HL & 0x8000) != 0;
  FZ = HL == 0;
  F5 = (HL & 0x2000) != 0;
  F3 = (HL & 0x0800) != 0;
}

Z80_INLINE void TZilog80::Sbc16(uint16_t value) {
  // The incoming carry is subtracted. 0x0000 minus 0x0001 with FC clear gives -1, which sets FC
  // and leaves HL at 0xFFFF.
  int c = FC ? 1 : 0;
  int result = int(HL) - value - c;
  FH = ((HL & 0x0FFF) - (value & 0x0FFF) - c) < 0;
  FPV = ((HL ^ value) & (HL ^ result) & 0x8000) != 0;
  FC = result < 0;
  FN = true;
  HL = static_cast<uint16_t>(result);
  FS = (HL & 0x8000) != 0;
  FZ = HL == 0;
  F5 = (HL & 0x2000) != 0;
  F3 = (HL & 0x0800) != 0;
}

// RLC, RRC, RL, RR, SLA, SRA, SLL, SRL in opcode order.
Z80_INLINE uint8_t TZilog80::Rotate(int operation, uint8_t value) {
  // FC takes the bit shifted out, and the cast drops anything above bit 7. Case 5 keeps bit 7 and
  // case 6 shifts a 1 into bit 0. For example, case 2 on 0x80 with FC clear gives 0x00 with FC and
  // FZ set.
  unsigned v = value, result;
  bool carry;
  switch (operation) {
    case 0: carry = v & 0x80; result = (v << 1) | (v >> 7); break;
    case 1: carry = v & 1; result = (v >> 1) | (v << 7); break;
    case 2: carry = v & 0x80; result = (v << 1) | (FC ? 1u : 0u); break;
    case 3: carry = v & 1; result = (v >> 1) | (FC ? 0x80u : 0u); break;
    case 4: carry = v & 0x80; result = v << 1; break;
    case 5: carry = v & 1; result = (v >> 1) | (v & 0x80); break;
    case 6: carry = v & 0x80; result = (v << 1) | 1; break;
    default: carry = v & 1; result = v >> 1; break;
  }
  uint8_t r = static_cast<uint8_t>(result);
  FC = carry;
  FH = FN = false;
  FPV = z80detail::Parity[r];
  SetSZ53(r);
  return r;
}

// Bits 3 and 5 come from the tested byte, for registers and memory alike.
Z80_INLINE void TZilog80::Bit(int bit, uint8_t value) {
  // Z and P/V both report a clear bit, and S is set only when bit 7 is tested and found set. BIT 7
  // of 0x80 leaves FZ clear and FS set.
  bool set = (value >> bit) & 1;
  FZ = FPV = !set;
  FS = bit == 7 && set;
  FH = true;
  FN = false;
  F5 = (value & 0x20) != 0;
  F3 = (value & 0x08) != 0;
}

Z80_INLINE void TZilog80::Daa() {
  // The low digit needs 0x06 when FH is set or it is above 9, and the high digit needs 0x60. The
  // correction is then subtracted after a subtraction and added otherwise. For example, 0x15 plus
  // 0x27 gives 0x3C, whose low digit 12 adds 6 to give 0x42.
  uint8_t before = A;
  bool carry = FC;
  uint8_t correction = 0;
  if (FH || (A & 0x0F) > 9) correction = 6;
  if (FC || A >= 0xA0 || (A >= 0x90 && (A & 0x0F) > 9)) correction |= 0x60;
  if (FN)
    Sub8(correction, false);
  else
    Add8(correction, false);
  // Add8 or Sub8 derived FC from the correction alone, so it is replaced here: set from 0x9A
  // upward, otherwise the entry carry. FN survives because the branch taken rewrites the same
  // value.
  FC = before >= 0x9A ? true : carry;
  // P/V becomes the parity of the corrected A, replacing the overflow stored by Add8 or Sub8.
  FPV = z80detail::Parity[A];
}

// Returns its input unchanged and leaves carry alone.
Z80_INLINE uint8_t TZilog80::InFlags(uint8_t value) {
  SetSZ53(value);
  FPV = z80detail::Parity[value];
  FH = FN = false;
  return value;
}

// Index 0 goes through GetBC because B and C are kept as separate byte fields; any index above 2
// means SP.
Z80_INLINE uint16_t TZilog80::GetPair(int index) const {
  switch (index) {
    case 0: return GetBC();
    case 1: return DE;
    case 2: return HL;
    default: return SP;
  }
}

Z80_INLINE void TZilog80::SetPair(int index, uint16_t value) {
  switch (index) {
    case 0: SetBC(value); break;
    case 1: DE = value; break;
    case 2: HL = value; break;
    default: SP = value; break;
  }
}

namespace z80detail {

// Registers by their opcode field: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A
// (6, the memory operand, is handled by the caller).
Z80_INLINE uint8_t GetRegister(const TZilog80& z, int r) {
  // D, E, H and L are the high and low bytes of DE and HL. Every index outside 0 to 5 returns A,
  // so the caller must screen out 6.
  switch (r) {
    case 0: return z.B;
    case 1: return z.C;
    case 2: return static_cast<uint8_t>(z.DE >> 8);
    case 3: return static_cast<uint8_t>(z.DE);
    case 4: return static_cast<uint8_t>(z.HL >> 8);
    case 5: return static_cast<uint8_t>(z.HL);
    default: return z.A;
  }
}

Z80_INLINE void SetRegister(TZilog80& z, int r, uint8_t value) {
  switch (r) {
    case 0: z.B = value; break;
    case 1: z.C = value; break;
    // Only the addressed half changes: DE=0x1234 with value 0xAB at index 2 becomes 0xAB34.
    case 2: z.DE = static_cast<uint16_t>((z.DE & 0x00FF) | value << 8); break;
    case 3: z.DE = static_cast<uint16_t>((z.DE & 0xFF00) | value); break;
    case 4: z.HL = static_cast<uint16_t>((z.HL & 0x00FF) | value << 8); break;
    case 5: z.HL = static_cast<uint16_t>((z.HL & 0xFF00) | value); break;
    default: z.A = value; break;
  }
}

// The same with H and L replaced by the halves of the working index register.
Z80_INLINE uint8_t GetIndexRegister(const TZilog80& z, int r) {
  // Only indices 4 and 5 differ from GetRegister. ID=0x1234 gives 0x12 for 4 and 0x34 for 5.
  if (r == 4) return static_cast<uint8_t>(z.ID >> 8);
  if (r == 5) return static_cast<uint8_t>(z.ID);
  return GetRegister(z, r);
}

Z80_INLINE void SetIndexRegister(TZilog80& z, int r, uint8_t value) {
  if (r == 4)
    z.ID = static_cast<uint16_t>((z.ID & 0x00FF) | value << 8);
  else if (r == 5)
    z.ID = static_cast<uint16_t>((z.ID & 0xFF00) | value);
  else
    SetRegister(z, r, value);
}

// NZ, Z, NC, C, PO, PE, P, M in opcode order.
Z80_INLINE bool Condition(const TZilog80& z, int cc) {
  // Odd codes test a flag set and even codes test it clear. The relative jumps pass only 0 to 3,
  // which reach NZ, Z, NC and C.
  switch (cc) {
    case 0: return !z.FZ;
    case 1: return z.FZ;
    case 2: return !z.FC;
    case 3: return z.FC;
    case 4: return !z.FPV;
    case 5: return z.FPV;
    case 6: return !z.FS;
    default: return z.FS;
  }
}

}  // namespace z80detail
