// The instruction step: one 256-way dispatch, tacts added once per opcode
// before any operand access so that devices catching up during the
// instruction already see its full cost.
#include <algorithm>
#include <climits>
#include <iterator>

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
  case base + 0x01: { uint8_t m = Read<M>(IndirectX<M>()); OPERATION; break; } \
  case base + 0x05: { uint8_t m = Read<M>(Fetch<M>()); OPERATION; break; }     \
  case base + 0x09: { uint8_t m = Fetch<M>(); OPERATION; break; }               \
  case base + 0x0D: { uint8_t m = Read<M>(Absolute<M>()); OPERATION; break; }  \
  case base + 0x11: { uint8_t m = Read<M>(IndirectYRead<M>()); OPERATION; break; } \
  case base + 0x15: { uint8_t m = Read<M>(ZeroPageIndexed<M>(X)); OPERATION; break; } \
  case base + 0x19: { uint8_t m = Read<M>(AbsoluteIndexedRead<M>(Y)); OPERATION; break; } \
  case base + 0x1D: { uint8_t m = Read<M>(AbsoluteIndexedRead<M>(X)); OPERATION; break; }

// ASL ROL LSR ROR: accumulator, zero page, absolute, zero page,X, absolute,X.
#define VARNIX_SHIFT_GROUP(base, SHIFT)                                                  \
  case base + 0x0A: A = SHIFT(A); break;                                                \
  case base + 0x06: { uint16_t ea = Fetch<M>(); Write<M>(ea, SHIFT(Read<M>(ea))); break; } \
  case base + 0x0E: { uint16_t ea = Absolute<M>(); Write<M>(ea, SHIFT(Read<M>(ea))); break; } \
  case base + 0x16: { uint16_t ea = ZeroPageIndexed<M>(X); Write<M>(ea, SHIFT(Read<M>(ea))); break; } \
  case base + 0x1E: { uint16_t ea = AbsoluteIndexed<M>(X); Write<M>(ea, SHIFT(Read<M>(ea))); break; }

// INC and DEC: zero page, absolute, zero page,X, absolute,X.
#define VARNIX_STEP_GROUP(base, DELTA)                                                   \
  case base + 0x06: { uint16_t ea = Fetch<M>(); Write<M>(ea, Counted(Read<M>(ea), DELTA)); break; } \
  case base + 0x0E: { uint16_t ea = Absolute<M>(); Write<M>(ea, Counted(Read<M>(ea), DELTA)); break; } \
  case base + 0x16: { uint16_t ea = ZeroPageIndexed<M>(X); Write<M>(ea, Counted(Read<M>(ea), DELTA)); break; } \
  case base + 0x1E: { uint16_t ea = AbsoluteIndexed<M>(X); Write<M>(ea, Counted(Read<M>(ea), DELTA)); break; }

#define VARNIX_BRANCH(opcode, CONDITION) \
  case opcode: Branch<M>(CONDITION); break;
// clang-format on

// Bus access: plain memory straight from the page tables when the machine
// gave them, everything else through the hooks.
#define VARNIX_HOT [[gnu::always_inline]] inline

template <int M>
VARNIX_HOT uint8_t TMOS6502::Read(uint16_t address) {
  if constexpr (M & ModeDirect)
    if (const uint8_t* page = ReadPages[address >> 8]) return page[address & 0xFF];
  return ReadData(address);
}

template <int M>
VARNIX_HOT uint8_t TMOS6502::Code(uint16_t address) {
  if constexpr (M & ModeDirect)
    if (const uint8_t* page = ReadPages[address >> 8]) return page[address & 0xFF];
  return ReadCode(address);
}

template <int M>
VARNIX_HOT void TMOS6502::Write(uint16_t address, uint8_t value) {
  if constexpr (M & ModeDirect) {
    if (uint8_t* page = WritePages[address >> 8]) {
      page[address & 0xFF] = value;
      return;
    }
  }
  WriteData(address, value);
}

template <int M>
VARNIX_HOT void TMOS6502::PushByte(uint8_t value) {
  Write<M>(static_cast<uint16_t>(0x100 + S), value);
  --S;
}

template <int M>
VARNIX_HOT uint8_t TMOS6502::PullByte() {
  ++S;
  return Code<M>(static_cast<uint16_t>(0x100 + S));
}

// Addressing modes and flag helpers; plain members rather than lambdas so
// that no closure is built per instruction.
template <int M>
VARNIX_HOT uint8_t TMOS6502::Fetch() { return Code<M>(PC++); }

template <int M>
VARNIX_HOT uint16_t TMOS6502::Absolute() {
  uint8_t low = Fetch<M>();
  return static_cast<uint16_t>(low | Fetch<M>() << 8);
}

template <int M>
VARNIX_HOT uint16_t TMOS6502::AbsoluteIndexed(uint8_t index) {
  return static_cast<uint16_t>(Absolute<M>() + index);
}

// Reads (not stores or read-modify-write, whose counts already hold the
// fix-up tact) pay one tact more when the index carries into the high byte.
template <int M>
VARNIX_HOT uint16_t TMOS6502::AbsoluteIndexedRead(uint8_t index) {
  const uint16_t base = Absolute<M>();
  const uint16_t address = static_cast<uint16_t>(base + index);
  if constexpr (M & ModeCrossing) LocalTacts += ((base ^ address) >> 8) & 1;
  return address;
}

template <int M>
VARNIX_HOT uint16_t TMOS6502::ZeroPageIndexed(uint8_t index) {
  return static_cast<uint8_t>(Fetch<M>() + index);
}

// The pointer of both indirect modes never leaves the zero page: a pointer
// at FFh takes its high byte from 00h, as the chip does.
template <int M>
VARNIX_HOT uint16_t TMOS6502::ZeroPagePointer(uint8_t pointer) {
  uint8_t low = Code<M>(pointer);
  return static_cast<uint16_t>(low | Code<M>(static_cast<uint8_t>(pointer + 1)) << 8);
}

template <int M>
VARNIX_HOT uint16_t TMOS6502::IndirectX() {
  return ZeroPagePointer<M>(static_cast<uint8_t>(Fetch<M>() + X));
}

template <int M>
VARNIX_HOT uint16_t TMOS6502::IndirectY() {
  return static_cast<uint16_t>(ZeroPagePointer<M>(Fetch<M>()) + Y);
}

template <int M>
VARNIX_HOT uint16_t TMOS6502::IndirectYRead() {
  const uint16_t base = ZeroPagePointer<M>(Fetch<M>());
  const uint16_t address = static_cast<uint16_t>(base + Y);
  if constexpr (M & ModeCrossing) LocalTacts += ((base ^ address) >> 8) & 1;
  return address;
}

VARNIX_HOT void TMOS6502::SetNZ(uint8_t v) { P = static_cast<uint8_t>((P & 0x7D) | NZTable[v]); }

VARNIX_HOT void TMOS6502::Compare(uint8_t r, uint8_t m) {
  P = static_cast<uint8_t>((P & 0x7C) | NZTable[static_cast<uint8_t>(r - m)] | (r >= m ? FlagC : 0));
}

template <int M>
VARNIX_HOT void TMOS6502::Branch(bool taken) {
  if (!taken) {
    ++PC;
    return;
  }
  int8_t offset = static_cast<int8_t>(Code<M>(PC));
  const uint16_t next = static_cast<uint16_t>(PC + 1);
  PC = static_cast<uint16_t>(next + offset);
  LocalTacts += 1;
  // The page is that of the instruction after the branch.
  if constexpr (M & ModeCrossing) LocalTacts += ((next ^ PC) >> 8) & 1;
  if constexpr (M & ModeDirect)
    if (offset < 0) SkipWaitLoop(PC, static_cast<uint16_t>(next - 2));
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
template <int M>
VARNIX_HOT void TMOS6502::ExecuteInstruction() {
  const uint8_t opcode = Code<M>(PC++);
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
    case 0x81: Write<M>(IndirectX<M>(), A); break;
    case 0x85: Write<M>(Fetch<M>(), A); break;
    case 0x8D: Write<M>(Absolute<M>(), A); break;
    case 0x91: Write<M>(IndirectY<M>(), A); break;
    case 0x95: Write<M>(ZeroPageIndexed<M>(X), A); break;
    case 0x99: Write<M>(AbsoluteIndexed<M>(Y), A); break;
    case 0x9D: Write<M>(AbsoluteIndexed<M>(X), A); break;

    VARNIX_SHIFT_GROUP(0x00, ShiftLeft)
    VARNIX_SHIFT_GROUP(0x20, RotateLeft)
    VARNIX_SHIFT_GROUP(0x40, ShiftRight)
    VARNIX_SHIFT_GROUP(0x60, RotateRight)
    VARNIX_STEP_GROUP(0xC0, -1)
    VARNIX_STEP_GROUP(0xE0, 1)

    case 0xA2: X = Fetch<M>(); SetNZ(X); break;
    case 0xA6: X = Read<M>(Fetch<M>()); SetNZ(X); break;
    case 0xAE: X = Read<M>(Absolute<M>()); SetNZ(X); break;
    case 0xB6: X = Read<M>(ZeroPageIndexed<M>(Y)); SetNZ(X); break;
    case 0xBE: X = Read<M>(AbsoluteIndexedRead<M>(Y)); SetNZ(X); break;
    case 0xA0: Y = Fetch<M>(); SetNZ(Y); break;
    case 0xA4: Y = Read<M>(Fetch<M>()); SetNZ(Y); break;
    case 0xAC: Y = Read<M>(Absolute<M>()); SetNZ(Y); break;
    case 0xB4: Y = Read<M>(ZeroPageIndexed<M>(X)); SetNZ(Y); break;
    case 0xBC: Y = Read<M>(AbsoluteIndexedRead<M>(X)); SetNZ(Y); break;

    case 0x86: Write<M>(Fetch<M>(), X); break;
    case 0x8E: Write<M>(Absolute<M>(), X); break;
    case 0x96: Write<M>(ZeroPageIndexed<M>(Y), X); break;
    case 0x84: Write<M>(Fetch<M>(), Y); break;
    case 0x8C: Write<M>(Absolute<M>(), Y); break;
    case 0x94: Write<M>(ZeroPageIndexed<M>(X), Y); break;

    case 0xE0: Compare(X, Fetch<M>()); break;
    case 0xE4: Compare(X, Read<M>(Fetch<M>())); break;
    case 0xEC: Compare(X, Read<M>(Absolute<M>())); break;
    case 0xC0: Compare(Y, Fetch<M>()); break;
    case 0xC4: Compare(Y, Read<M>(Fetch<M>())); break;
    case 0xCC: Compare(Y, Read<M>(Absolute<M>())); break;

    case 0x24:
    case 0x2C: {
      uint8_t m = Read<M>(opcode == 0x24 ? Fetch<M>() : Absolute<M>());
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

    case 0x48: PushByte<M>(A); break;
    case 0x08: PushByte<M>(P | FlagB); break;
    case 0x68: A = PullByte<M>(); SetNZ(A); break;
    // Bit 4 keeps the pulled value; only a push can show it.
    case 0x28: P = PullByte<M>() | Flag5; break;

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

    case 0x4C: {
      const uint16_t address = static_cast<uint16_t>(PC - 1);
      PC = Absolute<M>();
      if constexpr (M & ModeDirect)
        if (PC == address) SkipWaitLoop(PC, address);
      break;
    }
    case 0x6C: {
      // The chip does not carry into the pointer's high byte: JMP (xxFFh)
      // takes the target's high byte from xx00h.
      uint16_t pointer = Absolute<M>();
      uint8_t low = Read<M>(pointer);
      uint16_t next = static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0x00FF));
      PC = static_cast<uint16_t>(low | Read<M>(next) << 8);
      break;
    }
    case 0x20: {
      uint8_t low = Fetch<M>();
      uint16_t target = static_cast<uint16_t>(low | Code<M>(PC) << 8);
      PushByte<M>(static_cast<uint8_t>(PC >> 8));
      PushByte<M>(static_cast<uint8_t>(PC));
      PC = target;
      break;
    }
    case 0x60: {
      uint8_t low = PullByte<M>();
      PC = static_cast<uint16_t>((low | PullByte<M>() << 8) + 1);
      break;
    }
    case 0x40: {
      P = PullByte<M>() | Flag5;
      uint8_t low = PullByte<M>();
      PC = static_cast<uint16_t>(low | PullByte<M>() << 8);
      break;
    }
    case 0x00:
      ++PC;
      PushByte<M>(static_cast<uint8_t>(PC >> 8));
      PushByte<M>(static_cast<uint8_t>(PC));
      PushByte<M>(P | FlagB);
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

template <int M>
void TMOS6502::Run(int32_t target) {
  SliceStart = LocalTacts;
  SliceTarget = target;
  while (Running(target)) ExecuteInstruction<M>();
}

void TMOS6502::Execute(int32_t target) {
  switch (Mode()) {
    case 0: Run<0>(target); break;
    case ModeCrossing: Run<ModeCrossing>(target); break;
    case ModeDirect: Run<ModeDirect>(target); break;
    default: Run<ModeCrossing | ModeDirect>(target); break;
  }
}

int32_t TMOS6502::Execute(int32_t tacts, bool relative) {
  int64_t target = relative ? int64_t{LocalTacts} + tacts : tacts;
  Execute(static_cast<int32_t>(target > INT32_MAX ? INT32_MAX : target));
  return LocalTacts;
}

// One instruction and no more: a wait loop is not run ahead.
int32_t TMOS6502::Step() {
  int32_t before = LocalTacts;
  SliceStart = SliceTarget = LocalTacts;
  switch (Mode()) {
    case 0: ExecuteInstruction<0>(); break;
    case ModeCrossing: ExecuteInstruction<ModeCrossing>(); break;
    case ModeDirect: ExecuteInstruction<ModeDirect>(); break;
    default: ExecuteInstruction<ModeCrossing | ModeDirect>(); break;
  }
  return LocalTacts - before;
}

void TMOS6502::SkipWaitLoop(uint16_t loop_start, uint16_t jump_address) {
  // The loop's code and what it reads must be plain memory: nothing but the
  // processor changes it, and reading it changes nothing.
  const auto plain = [this](uint16_t address) { return ReadPages[address >> 8] != nullptr; };
  const auto byte = [this](uint16_t address) { return ReadPages[address >> 8][address & 0xFF]; };
  if (!plain(loop_start) || !plain(static_cast<uint16_t>(jump_address + 2))) return;
  const int length = static_cast<uint16_t>(jump_address - loop_start);
  const uint8_t jump = byte(jump_address);
  int32_t period = CycleTable[jump] + (jump == 0x4C ? 0 : 1);
  if (PageCrossing && jump != 0x4C) period += ((jump_address + 2) ^ loop_start) >> 8 & 1;
  if (length == 2 || length == 3) {
    // One read that leaves the same registers and flags each time round:
    // a load, a compare, BIT, or AND and ORA (which repeat themselves).
    static constexpr uint8_t ZeroPageReads[] = {0xA5, 0xA6, 0xA4, 0xC5, 0xE4, 0xC4, 0x24, 0x25, 0x05};
    static constexpr uint8_t AbsoluteReads[] = {0xAD, 0xAE, 0xAC, 0xCD, 0xEC, 0xCC, 0x2C, 0x2D, 0x0D};
    const uint8_t probe = byte(loop_start);
    const uint8_t* begin = length == 2 ? std::begin(ZeroPageReads) : std::begin(AbsoluteReads);
    const uint8_t* end = length == 2 ? std::end(ZeroPageReads) : std::end(AbsoluteReads);
    if (std::find(begin, end, probe) == end) return;
    const uint16_t operand = length == 2 ? byte(static_cast<uint16_t>(loop_start + 1))
                                         : static_cast<uint16_t>(byte(static_cast<uint16_t>(loop_start + 1)) |
                                                                 byte(static_cast<uint16_t>(loop_start + 2)) << 8);
    if (!plain(operand)) return;
    period += CycleTable[probe];
  } else if (length != 0) {
    return;
  }
  // The round just run must lie inside this slice: between slices the
  // machine may have changed what the loop reads. Whole rounds that end
  // before the slice does are counted; the last ones run as usual.
  if (period <= 0 || LocalTacts - period < SliceStart) return;
  const int64_t remaining = int64_t{SliceTarget} - LocalTacts;
  if (remaining <= period) return;
  LocalTacts += static_cast<int32_t>((remaining - 1) / period * period);
}
