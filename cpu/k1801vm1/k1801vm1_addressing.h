#pragma once
// The eight addressing modes of the K1801VM1 and the operand patterns the
// instructions share. Included by k1801vm1_ops.cpp only, where the step
// inlines them.
#include "cpu/k1801vm1/k1801vm1.h"

// Operand address of modes 1-7 for a word operand; mode 0 is the register itself.
[[gnu::always_inline]] inline uint16_t TK1801VM1::WordAddress(unsigned mode, unsigned reg) {
  uint16_t& r = R[reg];
  switch (mode) {
    case 1:
      return r;
    case 2: {
      uint16_t address = r;
      r = static_cast<uint16_t>(r + 2);
      return address;
    }
    case 3: {
      uint16_t pointer = r;
      r = static_cast<uint16_t>(r + 2);
      return ReadWord(pointer);
    }
    case 4:
      r = static_cast<uint16_t>(r - 2);
      return r;
    case 5:
      r = static_cast<uint16_t>(r - 2);
      return ReadWord(r);
    case 6: {
      uint16_t index = ReadWord(R[7]);
      R[7] = static_cast<uint16_t>(R[7] + 2);
      return static_cast<uint16_t>(index + r);  // r is PC after the index word when reg is 7
    }
    default: {
      uint16_t index = ReadWord(R[7]);
      R[7] = static_cast<uint16_t>(R[7] + 2);
      return ReadWord(static_cast<uint16_t>(index + r));
    }
  }
}

// Byte operands step by 1 in modes 2 and 4, except SP and PC, which stay even.
[[gnu::always_inline]] inline uint16_t TK1801VM1::ByteAddress(unsigned mode, unsigned reg) {
  if (mode == 2) {
    uint16_t& r = R[reg];
    uint16_t address = r;
    r = static_cast<uint16_t>(r + (reg >= 6 ? 2 : 1));
    return address;
  }
  if (mode == 4) {
    uint16_t& r = R[reg];
    r = static_cast<uint16_t>(r - (reg >= 6 ? 2 : 1));
    return r;
  }
  return WordAddress(mode, reg);
}

template <bool Byte>
inline uint16_t TK1801VM1::OperandAddress(unsigned mode, unsigned reg) {
  if constexpr (Byte)
    return ByteAddress(mode, reg);
  else
    return WordAddress(mode, reg);
}

// The source operand (bits 6-11); a byte comes zero-extended.
template <bool Byte>
[[gnu::always_inline]] inline unsigned TK1801VM1::Source(unsigned opcode) {
  unsigned mode = (opcode >> 9) & 7, reg = (opcode >> 6) & 7;
  if constexpr (Byte) {
    if (mode == 0) return R[reg] & 0xFF;
    return OnReadByte(ByteAddress(mode, reg));
  } else {
    if (mode == 0) return R[reg];
    return ReadWord(WordAddress(mode, reg));
  }
}

// Destination (bits 0-5) read, changed and written back; a byte result
// into a register replaces only its low byte.
template <bool Byte, class F>
inline void TK1801VM1::Modify(unsigned opcode, F operation) {
  unsigned mode = (opcode >> 3) & 7, reg = opcode & 7;
  if (mode == 0) {
    if constexpr (Byte)
      R[reg] = static_cast<uint16_t>((R[reg] & 0xFF00) | (operation(R[reg] & 0xFFu) & 0xFF));
    else
      R[reg] = static_cast<uint16_t>(operation(unsigned{R[reg]}));
    return;
  }
  uint16_t address = OperandAddress<Byte>(mode, reg);
  if constexpr (Byte)
    OnWriteByte(address, static_cast<uint8_t>(operation(unsigned{OnReadByte(address)})));
  else
    WriteWord(address, static_cast<uint16_t>(operation(unsigned{ReadWord(address)})));
}

// Destination read only (CMP, BIT, TST).
template <bool Byte, class F>
inline void TK1801VM1::Inspect(unsigned opcode, F operation) {
  unsigned mode = (opcode >> 3) & 7, reg = opcode & 7;
  if (mode == 0) {
    operation(Byte ? R[reg] & 0xFFu : unsigned{R[reg]});
    return;
  }
  uint16_t address = OperandAddress<Byte>(mode, reg);
  if constexpr (Byte)
    operation(unsigned{OnReadByte(address)});
  else
    operation(unsigned{ReadWord(address)});
}

// Destination written without a read (MOV); MOVB into a register sign-extends.
template <bool Byte>
inline void TK1801VM1::Store(unsigned opcode, unsigned value) {
  unsigned mode = (opcode >> 3) & 7, reg = opcode & 7;
  if (mode == 0) {
    if constexpr (Byte)
      R[reg] = static_cast<uint16_t>(static_cast<int8_t>(value));
    else
      R[reg] = static_cast<uint16_t>(value);
    return;
  }
  uint16_t address = OperandAddress<Byte>(mode, reg);
  if constexpr (Byte)
    OnWriteByte(address, static_cast<uint8_t>(value));
  else
    WriteWord(address, static_cast<uint16_t>(value));
}

template <bool Byte>
inline void TK1801VM1::SetNZ(unsigned result) {
  constexpr unsigned Mask = Byte ? 0xFF : 0xFFFF;
  constexpr unsigned Sign = Byte ? 0x80 : 0x8000;
  N = result & Sign;
  Z = (result & Mask) == 0;
}
