// The instruction step: one 256-way dispatch; the opcode's tacts are added
// once the instruction has run.
#include "cpu/m6800/motorola6800.h"

// Forces the helpers below into ExecuteInstruction, which Execute and Step run once per
// instruction.
#define VARNIX_HOT [[gnu::always_inline]] inline

// PC is 16 bits, so fetching past 0xFFFF wraps to 0.
VARNIX_HOT uint8_t TMotorola6800::Fetch() { return Read(PC++); }

VARNIX_HOT uint16_t TMotorola6800::FetchWord() {
  // The high byte is held in a named local because the two reads in one expression would be
  // unsequenced; the first operand byte is the high half.
  const uint8_t high = Fetch();
  return static_cast<uint16_t>(high << 8 | Fetch());
}

// Direct mode reaches only 0x0000-0x00FF; each addressing helper also leaves its address in EAR.
VARNIX_HOT uint16_t TMotorola6800::Direct() { return EAR = Fetch(); }

// The offset is unsigned: X + 0..255.
VARNIX_HOT uint16_t TMotorola6800::Indexed() { return EAR = static_cast<uint16_t>(X + Fetch()); }

VARNIX_HOT uint16_t TMotorola6800::Extended() { return EAR = FetchWord(); }

VARNIX_HOT void TMotorola6800::SetNZ(uint8_t v) {
  N = v & 0x80;
  Z = v == 0;
}

VARNIX_HOT void TMotorola6800::SetNZ16(uint16_t v) {
  N = v & 0x8000;
  Z = v == 0;
}

// H is the carry out of bit 3.
VARNIX_HOT uint8_t TMotorola6800::Add(uint8_t a, uint8_t m, bool carry) {
  // Example: 0x7F + 0x01 gives r = 0x80. V is set because both operands are positive and the
  // result is negative, H is set by the carry into bit 4, and C stays clear.
  const unsigned s = a + m + (carry ? 1u : 0u);
  const uint8_t r = static_cast<uint8_t>(s);
  H = (a ^ m ^ r) & 0x10;
  V = (~(a ^ m) & (a ^ r)) & 0x80;
  C = s > 0xFF;
  SetNZ(r);
  return r;
}

// C is the borrow; H is left alone.
VARNIX_HOT uint8_t TMotorola6800::Subtract(uint8_t a, uint8_t m, bool borrow) {
  // The unsigned difference wraps below zero, so s exceeds 0xFF exactly when m plus the borrow is
  // larger than a: 0x10 - 0x20 sets C and gives r = 0xF0.
  const unsigned s = static_cast<unsigned>(a) - m - (borrow ? 1u : 0u);
  const uint8_t r = static_cast<uint8_t>(s);
  V = ((a ^ m) & (a ^ r)) & 0x80;
  C = s > 0xFF;
  SetNZ(r);
  return r;
}

// N and Z come from r, V is cleared and C is untouched. The AND, OR, exclusive-or, load, store and
// transfer paths all use it.
VARNIX_HOT uint8_t TMotorola6800::Logic(uint8_t r) {
  SetNZ(r);
  V = false;
  return r;
}

// Only 0x80 negates to itself, which is the one overflow; every nonzero result sets C, so only 0
// leaves C clear.
VARNIX_HOT uint8_t TMotorola6800::Negate(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(-m);
  SetNZ(r);
  V = r == 0x80;
  C = r != 0;
  return r;
}

VARNIX_HOT uint8_t TMotorola6800::Complement(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(~m);
  SetNZ(r);
  V = false;
  C = true;
  return r;
}

// Shifts and rotates: V = N XOR C of the result.
VARNIX_HOT uint8_t TMotorola6800::ShiftRight(uint8_t m) {
  // Bit 7 of r is always clear, so N is false and V equals the bit shifted out.
  const uint8_t r = static_cast<uint8_t>(m >> 1);
  C = m & 1;
  SetNZ(r);
  V = N != C;
  return r;
}

VARNIX_HOT uint8_t TMotorola6800::RotateRight(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m >> 1 | (C ? 0x80 : 0));
  C = m & 1;
  SetNZ(r);
  V = N != C;
  return r;
}

VARNIX_HOT uint8_t TMotorola6800::ShiftRightArithmetic(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m >> 1 | (m & 0x80));
  C = m & 1;
  SetNZ(r);
  V = N != C;
  return r;
}

// Example: 0x40 becomes 0x80 with C clear and N set, so V is set; 0x80 becomes 0x00 with C and Z
// set, so V is set too.
VARNIX_HOT uint8_t TMotorola6800::ShiftLeft(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m << 1);
  C = m & 0x80;
  SetNZ(r);
  V = N != C;
  return r;
}

VARNIX_HOT uint8_t TMotorola6800::RotateLeft(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m << 1 | (C ? 1 : 0));
  C = m & 0x80;
  SetNZ(r);
  V = N != C;
  return r;
}

// Only 0x80 overflows, going to 0x7F; C is left as it was.
VARNIX_HOT uint8_t TMotorola6800::Decrement(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m - 1);
  SetNZ(r);
  V = m == 0x80;
  return r;
}

// Only 0x7F overflows, going to 0x80; C is left as it was.
VARNIX_HOT uint8_t TMotorola6800::Increment(uint8_t m) {
  const uint8_t r = static_cast<uint8_t>(m + 1);
  SetNZ(r);
  V = m == 0x7F;
  return r;
}

VARNIX_HOT uint8_t TMotorola6800::Test(uint8_t m) {
  SetNZ(m);
  V = C = false;
  return m;
}

// The operand is ignored, but the memory forms of VARNIX_UNARY still read the byte before writing
// 0.
VARNIX_HOT uint8_t TMotorola6800::Clear(uint8_t) {
  N = V = C = false;
  Z = true;
  return 0;
}

// N and Z of the 16-bit difference, V of its high byte; C stays.
VARNIX_HOT void TMotorola6800::CompareX(uint16_t m) {
  // Example: X = 0x8000 and m = 0x0001 give r = 0x7FFF. N and Z are clear, and V is set because
  // the operands differ in sign and r's sign differs from X's.
  const uint16_t r = static_cast<uint16_t>(X - m);
  SetNZ16(r);
  V = ((X ^ m) & (X ^ r)) & 0x8000;
}

// The offset is fetched even when the branch is not taken, so PC always skips it. The offset
// counts from the next instruction, so 0xFE branches back to the branch itself.
VARNIX_HOT void TMotorola6800::Branch(bool taken) {
  const int8_t offset = static_cast<int8_t>(Fetch());
  if (taken) PC = static_cast<uint16_t>(PC + offset);
}

// Example: 0x19 + 0x28 leaves A = 0x41 with H set, so 0x06 is added to make 0x47. C is only ever
// set here, never cleared.
VARNIX_HOT void TMotorola6800::DecimalAdjust() {
  uint8_t correction = 0;
  if (H || (A & 0x0F) > 9) correction |= 0x06;
  if (C || A > 0x99) {
    correction |= 0x60;
    C = true;
  }
  A = static_cast<uint8_t>(A + correction);
  SetNZ(A);
  V = false;
}

void TMotorola6800::Swi() {
  bool proceed = true;
  OnSwi(*this, proceed);
  if (proceed) {
    PushRegisters();
    PC = ReadWord(SwiVector);
  }
  I = true;
}

// clang-format off
// The eight-bit operations of both accumulators: immediate, direct, indexed, extended.
#define VARNIX_OPERAND(opcode, OPERATION)                                   \
  case opcode:        { const uint8_t m = Fetch(); OPERATION; break; }          \
  case opcode + 0x10: { const uint8_t m = Read(Direct()); OPERATION; break; }   \
  case opcode + 0x20: { const uint8_t m = Read(Indexed()); OPERATION; break; }  \
  case opcode + 0x30: { const uint8_t m = Read(Extended()); OPERATION; break; }

// Entries 0x1 and 0x5 compute flags and discard the result. Stores exist only in the direct,
// indexed and extended forms, so base + 0x07 falls to the default case.
#define VARNIX_ACCUMULATOR(base, R)                          \
  VARNIX_OPERAND(base + 0x0, R = Subtract(R, m, false))      \
  VARNIX_OPERAND(base + 0x1, Subtract(R, m, false))          \
  VARNIX_OPERAND(base + 0x2, R = Subtract(R, m, C))          \
  VARNIX_OPERAND(base + 0x4, R = Logic(R & m))               \
  VARNIX_OPERAND(base + 0x5, Logic(R & m))                   \
  VARNIX_OPERAND(base + 0x6, R = Logic(m))                   \
  VARNIX_OPERAND(base + 0x8, R = Logic(R ^ m))               \
  VARNIX_OPERAND(base + 0x9, R = Add(R, m, C))               \
  VARNIX_OPERAND(base + 0xA, R = Logic(R | m))               \
  VARNIX_OPERAND(base + 0xB, R = Add(R, m, false))           \
  case base + 0x17: Write(Direct(), Logic(R)); break;        \
  case base + 0x27: Write(Indexed(), Logic(R)); break;       \
  case base + 0x37: Write(Extended(), Logic(R)); break;

// The unary operations: A, B, indexed and extended memory.
#define VARNIX_UNARY(low, OPERATION)                                                    \
  case 0x40 + low: A = OPERATION(A); break;                                             \
  case 0x50 + low: B = OPERATION(B); break;                                             \
  case 0x60 + low: { const uint16_t ea = Indexed(); Write(ea, OPERATION(Read(ea))); break; } \
  case 0x70 + low: { const uint16_t ea = Extended(); Write(ea, OPERATION(Read(ea))); break; }

// A sixteen-bit register loaded, stored or compared: immediate, direct, indexed, extended.
#define VARNIX_LOAD16(opcode, R)                                                      \
  case opcode:        R = FetchWord(); SetNZ16(R); V = false; break;                    \
  case opcode + 0x10: R = ReadWord(Direct()); SetNZ16(R); V = false; break;             \
  case opcode + 0x20: R = ReadWord(Indexed()); SetNZ16(R); V = false; break;            \
  case opcode + 0x30: R = ReadWord(Extended()); SetNZ16(R); V = false; break;
// There is no immediate form, so the opcode itself falls to the default case. N, Z and V come from
// the stored register.
#define VARNIX_STORE16(opcode, R)                                                     \
  case opcode + 0x10: WriteWord(Direct(), R); SetNZ16(R); V = false; break;             \
  case opcode + 0x20: WriteWord(Indexed(), R); SetNZ16(R); V = false; break;            \
  case opcode + 0x30: WriteWord(Extended(), R); SetNZ16(R); V = false; break;
// clang-format on

VARNIX_HOT void TMotorola6800::ExecuteInstruction() {
  // The opcode is kept so that its tacts can be charged after the switch, whatever the case did to
  // PC.
  const uint8_t opcode = Fetch();
  switch (opcode) {
    case 0x01: break;  // NOP
    // SetCC keeps only the low six bits; bits 6 and 7 always read back as 1 through CC.
    case 0x06: SetCC(A); break;  // TAP
    case 0x07: A = CC(); break;  // TPA
    // Only Z follows a 16-bit increment or decrement of X; N, V and C are untouched.
    case 0x08: ++X; Z = X == 0; break;
    case 0x09: --X; Z = X == 0; break;
    case 0x0A: V = false; break;
    case 0x0B: V = true; break;
    case 0x0C: C = false; break;
    case 0x0D: C = true; break;
    case 0x0E: I = false; break;
    case 0x0F: I = true; break;

    case 0x10: A = Subtract(A, B, false); break;  // SBA
    case 0x11: Subtract(A, B, false); break;      // CBA
    case 0x16: B = Logic(A); break;               // TAB
    case 0x17: A = Logic(B); break;               // TBA
    case 0x19: DecimalAdjust(); break;
    case 0x1B: A = Add(A, B, false); break;       // ABA

    case 0x20: Branch(true); break;
    case 0x22: Branch(!(C || Z)); break;
    case 0x23: Branch(C || Z); break;
    case 0x24: Branch(!C); break;
    case 0x25: Branch(C); break;
    case 0x26: Branch(!Z); break;
    case 0x27: Branch(Z); break;
    case 0x28: Branch(!V); break;
    case 0x29: Branch(V); break;
    case 0x2A: Branch(!N); break;
    case 0x2B: Branch(N); break;
    case 0x2C: Branch(N == V); break;
    case 0x2D: Branch(N != V); break;
    case 0x2E: Branch(!Z && N == V); break;
    case 0x2F: Branch(Z || N != V); break;

    // SP points at the next free byte, so SP + 1 addresses the last byte pushed; TXS undoes this
    // with X - 1.
    case 0x30: X = static_cast<uint16_t>(SP + 1); break;  // TSX
    case 0x31: ++SP; break;
    case 0x32: A = Pull(); break;
    case 0x33: B = Pull(); break;
    case 0x34: --SP; break;
    case 0x35: SP = static_cast<uint16_t>(X - 1); break;  // TXS
    case 0x36: Push(A); break;
    case 0x37: Push(B); break;
    // BSR and JSR push PC low first, so the high byte comes off first.
    case 0x39: {  // RTS
      const uint8_t high = Pull();
      PC = static_cast<uint16_t>(high << 8 | Pull());
      break;
    }
    // Takes the seven bytes back in the reverse of PushRegisters' order.
    case 0x3B: {  // RTI
      SetCC(Pull());
      B = Pull();
      A = Pull();
      uint8_t high = Pull();
      X = static_cast<uint16_t>(high << 8 | Pull());
      high = Pull();
      PC = static_cast<uint16_t>(high << 8 | Pull());
      break;
    }
    // WAI stacks nothing here: the wait ends at the next request and
    // execution carries on after it, with I set.
    case 0x3E: I = true; AfterWAI = true; break;
    case 0x3F: Swi(); break;

    // The memory forms read, operate and write back to the same effective address.
    VARNIX_UNARY(0x0, Negate)
    VARNIX_UNARY(0x3, Complement)
    VARNIX_UNARY(0x4, ShiftRight)
    VARNIX_UNARY(0x6, RotateRight)
    VARNIX_UNARY(0x7, ShiftRightArithmetic)
    VARNIX_UNARY(0x8, ShiftLeft)
    VARNIX_UNARY(0x9, RotateLeft)
    VARNIX_UNARY(0xA, Decrement)
    VARNIX_UNARY(0xC, Increment)
    VARNIX_UNARY(0xF, Clear)
    // TST reads without writing back.
    case 0x4D: Test(A); break;
    case 0x5D: Test(B); break;
    // These only set flags, but they still fetch the operand and update EAR.
    case 0x6D: Test(Read(Indexed())); break;
    case 0x7D: Test(Read(Extended())); break;
    // PC takes the effective address itself, not the bytes stored there.
    case 0x6E: PC = Indexed(); break;
    case 0x7E: PC = Extended(); break;

    VARNIX_ACCUMULATOR(0x80, A)
    VARNIX_ACCUMULATOR(0xC0, B)

    case 0x8C: CompareX(FetchWord()); break;
    case 0x9C: CompareX(ReadWord(Direct())); break;
    case 0xAC: CompareX(ReadWord(Indexed())); break;
    case 0xBC: CompareX(ReadWord(Extended())); break;
    VARNIX_LOAD16(0x8E, SP)
    VARNIX_STORE16(0x8F, SP)
    VARNIX_LOAD16(0xCE, X)
    VARNIX_STORE16(0xCF, X)

    case 0x8D: {  // BSR
      // The offset is fetched before anything is pushed, so the return address is the instruction
      // after BSR.
      const int8_t offset = static_cast<int8_t>(Fetch());
      Push(static_cast<uint8_t>(PC));
      Push(static_cast<uint8_t>(PC >> 8));
      PC = static_cast<uint16_t>(PC + offset);
      break;
    }
    case 0xAD:
    case 0xBD: {  // JSR
      // The target is formed first, consuming the operand bytes, so the pushed PC points past the
      // whole JSR.
      const uint16_t target = opcode == 0xAD ? Indexed() : Extended();
      Push(static_cast<uint8_t>(PC));
      Push(static_cast<uint8_t>(PC >> 8));
      PC = target;
      break;
    }

    // Undefined opcodes: one byte, the table's tacts.
    default: break;
  }
  // Only the table is charged, so a taken branch costs the same as one not taken.
  LocalTacts += TactTable[opcode];
}

#undef VARNIX_OPERAND
#undef VARNIX_ACCUMULATOR
#undef VARNIX_UNARY
#undef VARNIX_LOAD16
#undef VARNIX_STORE16
#undef VARNIX_HOT

// Instructions are never split, so LocalTacts may pass the target by up to one instruction's or
// entry's tacts.
void TMotorola6800::Execute(int32_t target) {
  while (LocalTacts < target) {
    if (AfterWAI) {
      if (!IRQRequest) {
        LocalTacts = target;
        return;
      }
      AfterWAI = false;
    }
    if (IRQRequest && !I)
      EnterInterrupt();
    else
      ExecuteInstruction();
  }
}

// Makes the same choices as one pass of Execute's loop, but a wait with no request returns 0 and
// leaves LocalTacts unchanged.
int32_t TMotorola6800::Step() {
  const int32_t before = LocalTacts;
  if (AfterWAI && IRQRequest) AfterWAI = false;
  if (AfterWAI) return 0;
  if (IRQRequest && !I)
    EnterInterrupt();
  else
    ExecuteInstruction();
  return LocalTacts - before;
}
