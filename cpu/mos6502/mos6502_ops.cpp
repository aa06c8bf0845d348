// The instruction step: one 256-way dispatch, tacts added once per opcode
// before any operand access so that devices catching up during the
// instruction already see its full cost.
#include <climits>

#include "cpu/mos6502/mos6502.h"

namespace {

// N and Z of a result byte.
constexpr std::array<uint8_t, 256> MakeNZTable() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = v == 0 ? TMOS6502::FlagZ : static_cast<uint8_t>(v & TMOS6502::FlagN);
  return table;
}
constexpr std::array<uint8_t, 256> NZTable = MakeNZTable();

}  // namespace

void TMOS6502::AddWithCarry(uint8_t m) {
  int carry = P & FlagC;
  if (!(P & FlagD) || !DecimalMode) {
    unsigned s = A + m + carry;
    P = static_cast<uint8_t>((P & 0x3C) | NZTable[s & 0xFF] | ((~(A ^ m) & (A ^ s) & 0x80) ? FlagV : 0) |
                             (s > 0xFF ? FlagC : 0));
    A = static_cast<uint8_t>(s);
    return;
  }
  // Decimal: N, V and Z keep their values.
  uint8_t lo = static_cast<uint8_t>((A & 0x0F) + (m & 0x0F) + carry);
  uint8_t hi = static_cast<uint8_t>((A >> 4) + (m >> 4));
  if (lo > 9) {
    lo = static_cast<uint8_t>(lo + 6);
    ++hi;
  }
  if (hi > 9) hi = static_cast<uint8_t>(hi + 6);
  A = static_cast<uint8_t>((lo & 0x0F) | ((hi << 4) & 0xF0));
  P = static_cast<uint8_t>((P & ~FlagC) | (hi > 15 ? FlagC : 0));
}

void TMOS6502::SubtractWithBorrow(uint8_t m) {
  int borrow = 1 - (P & FlagC);
  if (!(P & FlagD) || !DecimalMode) {
    uint16_t s = static_cast<uint16_t>(A - m - borrow);
    P = static_cast<uint8_t>((P & 0x3C) | NZTable[s & 0xFF] | (((A ^ m) & (A ^ s) & 0x80) ? FlagV : 0) |
                             ((s >> 8) == 0 ? FlagC : 0));
    A = static_cast<uint8_t>(s);
    return;
  }
  // Decimal: digit-wise with a borrow between the digits; N, V and Z keep their values.
  uint8_t lo = static_cast<uint8_t>((A & 0x0F) - (m & 0x0F) - borrow);
  if (lo & 0x10) lo = static_cast<uint8_t>(lo - 6);
  uint8_t hi = static_cast<uint8_t>((A >> 4) - (m >> 4) - ((lo & 0x10) ? 1 : 0));
  if (hi & 0x10) hi = static_cast<uint8_t>(hi - 6);
  A = static_cast<uint8_t>((lo & 0x0F) | ((hi << 4) & 0xF0));
  P = static_cast<uint8_t>((P & ~FlagC) | (hi <= 15 ? FlagC : 0));
}

// clang-format off
// Operand groups shared by ORA AND EOR ADC LDA CMP SBC: the low opcode bits pick the mode.
#define VARNIX_ALU_GROUP(base, OPERATION)                                     \
  case base + 0x01: { uint8_t m = ReadData(IndirectX()); OPERATION; break; } \
  case base + 0x05: { uint8_t m = ReadData(Fetch()); OPERATION; break; }     \
  case base + 0x09: { uint8_t m = Fetch(); OPERATION; break; }               \
  case base + 0x0D: { uint8_t m = ReadData(Absolute()); OPERATION; break; }  \
  case base + 0x11: { uint8_t m = ReadData(IndirectY()); OPERATION; break; } \
  case base + 0x15: { uint8_t m = ReadData(ZeroPageIndexed(X)); OPERATION; break; } \
  case base + 0x19: { uint8_t m = ReadData(AbsoluteIndexed(Y)); OPERATION; break; } \
  case base + 0x1D: { uint8_t m = ReadData(AbsoluteIndexed(X)); OPERATION; break; }

// ASL ROL LSR ROR: accumulator, zero page, absolute, zero page,X, absolute,X.
#define VARNIX_SHIFT_GROUP(base, SHIFT)                                                  \
  case base + 0x0A: A = SHIFT(A); break;                                                \
  case base + 0x06: { uint16_t ea = Fetch(); WriteData(ea, SHIFT(ReadData(ea))); break; } \
  case base + 0x0E: { uint16_t ea = Absolute(); WriteData(ea, SHIFT(ReadData(ea))); break; } \
  case base + 0x16: { uint16_t ea = ZeroPageIndexed(X); WriteData(ea, SHIFT(ReadData(ea))); break; } \
  case base + 0x1E: { uint16_t ea = AbsoluteIndexed(X); WriteData(ea, SHIFT(ReadData(ea))); break; }

// INC and DEC: zero page, absolute, zero page,X, absolute,X.
#define VARNIX_STEP_GROUP(base, DELTA)                                                   \
  case base + 0x06: { uint16_t ea = Fetch(); WriteData(ea, Counted(ReadData(ea), DELTA)); break; } \
  case base + 0x0E: { uint16_t ea = Absolute(); WriteData(ea, Counted(ReadData(ea), DELTA)); break; } \
  case base + 0x16: { uint16_t ea = ZeroPageIndexed(X); WriteData(ea, Counted(ReadData(ea), DELTA)); break; } \
  case base + 0x1E: { uint16_t ea = AbsoluteIndexed(X); WriteData(ea, Counted(ReadData(ea), DELTA)); break; }

#define VARNIX_BRANCH(opcode, CONDITION) \
  case opcode: Branch(CONDITION); break;
// clang-format on

// Addressing modes and flag helpers; plain members rather than lambdas so
// that no closure is built per instruction.
#define VARNIX_HOT [[gnu::always_inline]] inline

VARNIX_HOT uint8_t TMOS6502::Fetch() { return ReadCode(PC++); }

VARNIX_HOT uint16_t TMOS6502::Absolute() {
  uint8_t low = Fetch();
  return static_cast<uint16_t>(low | Fetch() << 8);
}

VARNIX_HOT uint16_t TMOS6502::AbsoluteIndexed(uint8_t index) { return static_cast<uint16_t>(Absolute() + index); }

VARNIX_HOT uint16_t TMOS6502::ZeroPageIndexed(uint8_t index) { return static_cast<uint8_t>(Fetch() + index); }

// The pointer of both indirect modes never leaves the zero page: a pointer
// at FFh takes its high byte from 00h, as the chip does.
VARNIX_HOT uint16_t TMOS6502::ZeroPagePointer(uint8_t pointer) {
  uint8_t low = ReadCode(pointer);
  return static_cast<uint16_t>(low | ReadCode(static_cast<uint8_t>(pointer + 1)) << 8);
}

VARNIX_HOT uint16_t TMOS6502::IndirectX() { return ZeroPagePointer(static_cast<uint8_t>(Fetch() + X)); }

VARNIX_HOT uint16_t TMOS6502::IndirectY() { return static_cast<uint16_t>(ZeroPagePointer(Fetch()) + Y); }

VARNIX_HOT void TMOS6502::SetNZ(uint8_t v) { P = static_cast<uint8_t>((P & 0x7D) | NZTable[v]); }

VARNIX_HOT void TMOS6502::Compare(uint8_t r, uint8_t m) {
  P = static_cast<uint8_t>((P & 0x7C) | NZTable[static_cast<uint8_t>(r - m)] | (r >= m ? FlagC : 0));
}

VARNIX_HOT void TMOS6502::Branch(bool taken) {
  if (!taken) {
    ++PC;
    return;
  }
  int8_t offset = static_cast<int8_t>(ReadCode(PC));
  PC = static_cast<uint16_t>(PC + offset + 1);
  LocalTacts += 1;
}

VARNIX_HOT uint8_t TMOS6502::ShiftLeft(uint8_t m) {
  P = static_cast<uint8_t>((P & ~FlagC) | (m >> 7));
  uint8_t r = static_cast<uint8_t>(m << 1);
  SetNZ(r);
  return r;
}

VARNIX_HOT uint8_t TMOS6502::RotateLeft(uint8_t m) {
  uint8_t r = static_cast<uint8_t>((m << 1) | (P & FlagC));
  P = static_cast<uint8_t>((P & ~FlagC) | (m >> 7));
  SetNZ(r);
  return r;
}

VARNIX_HOT uint8_t TMOS6502::ShiftRight(uint8_t m) {
  P = static_cast<uint8_t>((P & ~FlagC) | (m & 1));
  uint8_t r = static_cast<uint8_t>(m >> 1);
  SetNZ(r);
  return r;
}

VARNIX_HOT uint8_t TMOS6502::RotateRight(uint8_t m) {
  uint8_t r = static_cast<uint8_t>((m >> 1) | ((P & FlagC) << 7));
  P = static_cast<uint8_t>((P & ~FlagC) | (m & 1));
  SetNZ(r);
  return r;
}

VARNIX_HOT uint8_t TMOS6502::Counted(uint8_t m, int delta) {
  uint8_t r = static_cast<uint8_t>(m + delta);
  SetNZ(r);
  return r;
}

// Forced inline: GCC otherwise leaves a call per instruction in Execute.
VARNIX_HOT void TMOS6502::ExecuteInstruction() {
  const uint8_t opcode = ReadCode(PC++);
  LocalTacts += CycleTable[opcode];

  switch (opcode) {
    VARNIX_ALU_GROUP(0x00, A |= m; SetNZ(A))
    VARNIX_ALU_GROUP(0x20, A &= m; SetNZ(A))
    VARNIX_ALU_GROUP(0x40, A ^= m; SetNZ(A))
    VARNIX_ALU_GROUP(0x60, AddWithCarry(m))
    VARNIX_ALU_GROUP(0xA0, A = m; SetNZ(A))
    VARNIX_ALU_GROUP(0xC0, Compare(A, m))
    VARNIX_ALU_GROUP(0xE0, SubtractWithBorrow(m))

    // STA: the ALU modes without immediate.
    case 0x81: WriteData(IndirectX(), A); break;
    case 0x85: WriteData(Fetch(), A); break;
    case 0x8D: WriteData(Absolute(), A); break;
    case 0x91: WriteData(IndirectY(), A); break;
    case 0x95: WriteData(ZeroPageIndexed(X), A); break;
    case 0x99: WriteData(AbsoluteIndexed(Y), A); break;
    case 0x9D: WriteData(AbsoluteIndexed(X), A); break;

    VARNIX_SHIFT_GROUP(0x00, ShiftLeft)
    VARNIX_SHIFT_GROUP(0x20, RotateLeft)
    VARNIX_SHIFT_GROUP(0x40, ShiftRight)
    VARNIX_SHIFT_GROUP(0x60, RotateRight)
    VARNIX_STEP_GROUP(0xC0, -1)
    VARNIX_STEP_GROUP(0xE0, 1)

    case 0xA2: X = Fetch(); SetNZ(X); break;
    case 0xA6: X = ReadData(Fetch()); SetNZ(X); break;
    case 0xAE: X = ReadData(Absolute()); SetNZ(X); break;
    case 0xB6: X = ReadData(ZeroPageIndexed(Y)); SetNZ(X); break;
    case 0xBE: X = ReadData(AbsoluteIndexed(Y)); SetNZ(X); break;
    case 0xA0: Y = Fetch(); SetNZ(Y); break;
    case 0xA4: Y = ReadData(Fetch()); SetNZ(Y); break;
    case 0xAC: Y = ReadData(Absolute()); SetNZ(Y); break;
    case 0xB4: Y = ReadData(ZeroPageIndexed(X)); SetNZ(Y); break;
    case 0xBC: Y = ReadData(AbsoluteIndexed(X)); SetNZ(Y); break;

    case 0x86: WriteData(Fetch(), X); break;
    case 0x8E: WriteData(Absolute(), X); break;
    case 0x96: WriteData(ZeroPageIndexed(Y), X); break;
    case 0x84: WriteData(Fetch(), Y); break;
    case 0x8C: WriteData(Absolute(), Y); break;
    case 0x94: WriteData(ZeroPageIndexed(X), Y); break;

    case 0xE0: Compare(X, Fetch()); break;
    case 0xE4: Compare(X, ReadData(Fetch())); break;
    case 0xEC: Compare(X, ReadData(Absolute())); break;
    case 0xC0: Compare(Y, Fetch()); break;
    case 0xC4: Compare(Y, ReadData(Fetch())); break;
    case 0xCC: Compare(Y, ReadData(Absolute())); break;

    case 0x24:
    case 0x2C: {
      uint8_t m = ReadData(opcode == 0x24 ? Fetch() : Absolute());
      P = static_cast<uint8_t>((P & 0x3D) | (m & 0xC0) | ((A & m) == 0 ? FlagZ : 0));
      break;
    }

    case 0xE8: ++X; SetNZ(X); break;
    case 0xC8: ++Y; SetNZ(Y); break;
    case 0xCA: --X; SetNZ(X); break;
    case 0x88: --Y; SetNZ(Y); break;
    case 0xAA: X = A; SetNZ(X); break;
    case 0xA8: Y = A; SetNZ(Y); break;
    case 0x8A: A = X; SetNZ(A); break;
    case 0x98: A = Y; SetNZ(A); break;
    case 0xBA: X = S; SetNZ(X); break;
    case 0x9A: S = X; break;

    case 0x48: Push(A); break;
    case 0x08: Push(P | FlagB); break;
    case 0x68: A = Pull(); SetNZ(A); break;
    // Bit 4 keeps the pulled value; only a push can show it.
    case 0x28: P = Pull() | Flag5; break;

    case 0x18: P &= static_cast<uint8_t>(~FlagC); break;
    case 0x38: P |= FlagC; break;
    case 0x58: P &= static_cast<uint8_t>(~FlagI); break;
    case 0x78: P |= FlagI; break;
    case 0xB8: P &= static_cast<uint8_t>(~FlagV); break;
    case 0xD8: P &= static_cast<uint8_t>(~FlagD); break;
    case 0xF8: P |= FlagD; break;

    VARNIX_BRANCH(0x10, !(P & FlagN))
    VARNIX_BRANCH(0x30, P & FlagN)
    VARNIX_BRANCH(0x50, !(P & FlagV))
    VARNIX_BRANCH(0x70, P & FlagV)
    VARNIX_BRANCH(0x90, !(P & FlagC))
    VARNIX_BRANCH(0xB0, P & FlagC)
    VARNIX_BRANCH(0xD0, !(P & FlagZ))
    VARNIX_BRANCH(0xF0, P & FlagZ)

    case 0x4C: PC = Absolute(); break;
    case 0x6C: {
      // The chip does not carry into the pointer's high byte: JMP (xxFFh)
      // takes the target's high byte from xx00h.
      uint16_t pointer = Absolute();
      uint8_t low = ReadData(pointer);
      uint16_t next = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
      PC = static_cast<uint16_t>(low | ReadData(next) << 8);
      break;
    }
    case 0x20: {
      uint8_t low = Fetch();
      uint16_t target = static_cast<uint16_t>(low | ReadCode(PC) << 8);
      Push(static_cast<uint8_t>(PC >> 8));
      Push(static_cast<uint8_t>(PC));
      PC = target;
      break;
    }
    case 0x60: {
      uint8_t low = Pull();
      PC = static_cast<uint16_t>((low | Pull() << 8) + 1);
      break;
    }
    case 0x40: {
      P = Pull() | Flag5;
      uint8_t low = Pull();
      PC = static_cast<uint16_t>(low | Pull() << 8);
      break;
    }
    case 0x00:
      ++PC;
      Push(static_cast<uint8_t>(PC >> 8));
      Push(static_cast<uint8_t>(PC));
      Push(P | FlagB);
      P = static_cast<uint8_t>((P & ~FlagD) | FlagI);
      PC = ReadVector(0xFFFE);
      break;

    // NOP and the undocumented opcodes: one byte, the table's tacts.
    default: break;
  }
}

#undef VARNIX_ALU_GROUP
#undef VARNIX_SHIFT_GROUP
#undef VARNIX_STEP_GROUP
#undef VARNIX_BRANCH
#undef VARNIX_HOT

void TMOS6502::Execute(int32_t target) {
  while (Running(target)) ExecuteInstruction();
}

int32_t TMOS6502::Execute(int32_t tacts, bool relative) {
  int64_t target = relative ? int64_t{LocalTacts} + tacts : tacts;
  Execute(static_cast<int32_t>(target > INT32_MAX ? INT32_MAX : target));
  return LocalTacts;
}

int32_t TMOS6502::Step() {
  int32_t before = LocalTacts;
  ExecuteInstruction();
  return LocalTacts - before;
}
