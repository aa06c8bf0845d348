// The instruction loop: one fetch, one table addition and one dispatch per
// instruction. Tacts are counted before any operand or data access, so
// devices that timestamp accesses by LocalTacts see the instruction's end.
#include "cpu/i8080/intel8080.h"
#include "cpu/i8080/intel8080_alu.h"

// The 3-bit register field: B, C, D, E, H, L, M (the byte at HL), A.
#define I8080_REGISTER_CASES(base, ACTION)         \
  case (base) + 0: ACTION(B); break;                \
  case (base) + 1: ACTION(C); break;                \
  case (base) + 2: ACTION(D); break;                \
  case (base) + 3: ACTION(E); break;                \
  case (base) + 4: ACTION(H); break;                \
  case (base) + 5: ACTION(L); break;                \
  case (base) + 6: ACTION(ReadByte(GetHL())); break; \
  case (base) + 7: ACTION(A); break;

// Loads a register from the 3-bit source field; case 6 reads the byte at HL.
#define I8080_MOVE_TO(destination, base)             \
  case (base) + 0: destination = B; break;           \
  case (base) + 1: destination = C; break;           \
  case (base) + 2: destination = D; break;           \
  case (base) + 3: destination = E; break;           \
  case (base) + 4: destination = H; break;           \
  case (base) + 5: destination = L; break;           \
  case (base) + 6: destination = ReadByte(GetHL()); break; \
  case (base) + 7: destination = A; break;

// Rcc, Jcc and Ccc of one condition; a taken return or call costs extra tacts.
#define I8080_CONDITIONAL_CASES(base, condition)        \
  case (base) + 0:                                       \
    if (condition) {                                     \
      LocalTacts += ExtraTactTable[(base) + 0];          \
      PC = Pop();                                        \
    }                                                    \
    break;                                               \
  case (base) + 2: {                                     \
    uint16_t address = FetchWord();                      \
    if (condition) PC = address;                         \
    break;                                               \
  }                                                      \
  case (base) + 4:                                       \
    if (condition) {                                     \
      LocalTacts += ExtraTactTable[(base) + 4];          \
      Call();                                            \
    } else {                                             \
      PC = static_cast<uint16_t>(PC + 2);                \
    }                                                    \
    break;

// Each names the ALU routine that one row of the register cases applies to B..A.
#define I8080_ADD(v) Add(v)
#define I8080_ADC(v) Adc(v)
#define I8080_SUB(v) Sub(v)
#define I8080_SBB(v) Sbb(v)
#define I8080_ANA(v) Ana(v)
#define I8080_XRA(v) Xra(v)
#define I8080_ORA(v) Ora(v)
#define I8080_CMP(v) Cmp(v)

// Each pass fetches one opcode, charges its base tacts from TactTable and dispatches it.
// Conditional returns and calls add ExtraTactTable only when taken; every other opcode costs just
// its base entry.
void TIntel8080::Execute(int32_t target) {
  while (Running(target)) {
    uint8_t opcode = FetchByte();
    LocalTacts += TactTable[opcode];
    switch (opcode) {
      // NOP and its undocumented aliases.
      case 0x00: case 0x08: case 0x10: case 0x18: case 0x20: case 0x28: case 0x30: case 0x38:
        break;

      // FetchWord reads the low byte first: bytes 01 34 12 load BC with 0x1234.
      case 0x01: SetBC(FetchWord()); break;
      case 0x11: SetDE(FetchWord()); break;
      case 0x21: SetHL(FetchWord()); break;
      case 0x31: SP = FetchWord(); break;

      case 0x02: WriteByte(GetBC(), A); break;
      case 0x12: WriteByte(GetDE(), A); break;
      case 0x0A: A = ReadByte(GetBC()); break;
      case 0x1A: A = ReadByte(GetDE()); break;
      // SHLD fetches the address before writing HL; with the default word hook L lands at the
      // address and H at address + 1.
      case 0x22: {
        uint16_t address = FetchWord();
        WriteWord(address, GetHL());
        break;
      }
      case 0x2A: SetHL(ReadWord(FetchWord())); break;
      case 0x32: WriteByte(FetchWord(), A); break;
      case 0x3A: A = ReadByte(FetchWord()); break;

      // The 16-bit increments and decrements change no flags and wrap: HL = 0xFFFF becomes 0.
      case 0x03: SetBC(static_cast<uint16_t>(GetBC() + 1)); break;
      case 0x13: SetDE(static_cast<uint16_t>(GetDE() + 1)); break;
      case 0x23: SetHL(static_cast<uint16_t>(GetHL() + 1)); break;
      case 0x33: SP = static_cast<uint16_t>(SP + 1); break;
      case 0x0B: SetBC(static_cast<uint16_t>(GetBC() - 1)); break;
      case 0x1B: SetDE(static_cast<uint16_t>(GetDE() - 1)); break;
      case 0x2B: SetHL(static_cast<uint16_t>(GetHL() - 1)); break;
      case 0x3B: SP = static_cast<uint16_t>(SP - 1); break;

      case 0x04: B = Inr(B); break;
      case 0x0C: C = Inr(C); break;
      case 0x14: D = Inr(D); break;
      case 0x1C: E = Inr(E); break;
      case 0x24: H = Inr(H); break;
      case 0x2C: L = Inr(L); break;
      // HL is read once, so INR M reads and writes the same byte.
      case 0x34: {
        uint16_t address = GetHL();
        WriteByte(address, Inr(ReadByte(address)));
        break;
      }
      case 0x3C: A = Inr(A); break;

      case 0x05: B = Dcr(B); break;
      case 0x0D: C = Dcr(C); break;
      case 0x15: D = Dcr(D); break;
      case 0x1D: E = Dcr(E); break;
      case 0x25: H = Dcr(H); break;
      case 0x2D: L = Dcr(L); break;
      case 0x35: {
        uint16_t address = GetHL();
        WriteByte(address, Dcr(ReadByte(address)));
        break;
      }
      case 0x3D: A = Dcr(A); break;

      case 0x06: B = FetchByte(); break;
      case 0x0E: C = FetchByte(); break;
      case 0x16: D = FetchByte(); break;
      case 0x1E: E = FetchByte(); break;
      case 0x26: H = FetchByte(); break;
      case 0x2E: L = FetchByte(); break;
      case 0x36: {
        uint8_t value = FetchByte();
        WriteByte(GetHL(), value);
        break;
      }
      case 0x3E: A = FetchByte(); break;

      // RLC: A = 0x81 gives CY = 1 and A = 0x03.
      case 0x07:
        CY = A >> 7;
        A = static_cast<uint8_t>(A << 1 | CY);
        break;
      case 0x0F:
        CY = A & 1;
        A = static_cast<uint8_t>(A >> 1 | CY << 7);
        break;
      // RAL rotates through carry: A = 0x80 with CY = 0 gives A = 0x00 and CY = 1.
      case 0x17: {
        uint8_t carry = A >> 7;
        A = static_cast<uint8_t>(A << 1 | CY);
        CY = carry;
        break;
      }
      case 0x1F: {
        uint8_t carry = A & 1;
        A = static_cast<uint8_t>(A >> 1 | CY << 7);
        CY = carry;
        break;
      }

      case 0x09: Dad(GetBC()); break;
      case 0x19: Dad(GetDE()); break;
      // DAD H doubles HL, and CY takes the carry out of bit 15.
      case 0x29: Dad(GetHL()); break;
      case 0x39: Dad(SP); break;

      case 0x27: Daa(); break;
      // CMA leaves every flag unchanged.
      case 0x2F: A = static_cast<uint8_t>(~A); break;
      case 0x37: CY = 1; break;
      // CY holds only 0 or 1, so XOR with 1 flips it.
      case 0x3F: CY ^= 1; break;

      // MOV r,r': the row base is the destination and the low three bits pick the source.
      I8080_MOVE_TO(B, 0x40)
      I8080_MOVE_TO(C, 0x48)
      I8080_MOVE_TO(D, 0x50)
      I8080_MOVE_TO(E, 0x58)
      I8080_MOVE_TO(H, 0x60)
      I8080_MOVE_TO(L, 0x68)
      case 0x70: WriteByte(GetHL(), B); break;
      case 0x71: WriteByte(GetHL(), C); break;
      case 0x72: WriteByte(GetHL(), D); break;
      case 0x73: WriteByte(GetHL(), E); break;
      case 0x74: WriteByte(GetHL(), H); break;
      case 0x75: WriteByte(GetHL(), L); break;
      // Returns rather than breaks, so the slice ends here. PC already points past the HLT, which
      // is where the next slice resumes.
      case 0x76: Halt(target); return;
      case 0x77: WriteByte(GetHL(), A); break;
      I8080_MOVE_TO(A, 0x78)

      I8080_REGISTER_CASES(0x80, I8080_ADD)
      I8080_REGISTER_CASES(0x88, I8080_ADC)
      I8080_REGISTER_CASES(0x90, I8080_SUB)
      I8080_REGISTER_CASES(0x98, I8080_SBB)
      I8080_REGISTER_CASES(0xA0, I8080_ANA)
      I8080_REGISTER_CASES(0xA8, I8080_XRA)
      I8080_REGISTER_CASES(0xB0, I8080_ORA)
      I8080_REGISTER_CASES(0xB8, I8080_CMP)

      case 0xC6: Add(FetchByte()); break;
      case 0xCE: Adc(FetchByte()); break;
      case 0xD6: Sub(FetchByte()); break;
      case 0xDE: Sbb(FetchByte()); break;
      case 0xE6: Ana(FetchByte()); break;
      case 0xEE: Xra(FetchByte()); break;
      case 0xF6: Ora(FetchByte()); break;
      case 0xFE: Cmp(FetchByte()); break;

      // P is the parity flag, so !P is parity odd and S is the sign. Jcc always fetches its
      // operand, while Ccc skips it by adding 2 when not taken.
      I8080_CONDITIONAL_CASES(0xC0, !Z)
      I8080_CONDITIONAL_CASES(0xC8, Z)
      I8080_CONDITIONAL_CASES(0xD0, !CY)
      I8080_CONDITIONAL_CASES(0xD8, CY)
      I8080_CONDITIONAL_CASES(0xE0, !P)
      I8080_CONDITIONAL_CASES(0xE8, P)
      I8080_CONDITIONAL_CASES(0xF0, !S)
      I8080_CONDITIONAL_CASES(0xF8, S)

      // JMP, RET and CALL with their undocumented aliases.
      case 0xC3: case 0xCB: PC = ReadWord(PC); break;
      // RET and its alias take no extra tacts, since they are unconditional.
      case 0xC9: case 0xD9: PC = Pop(); break;
      // Call pushes PC + 2, the address past the operand, before reading the target.
      case 0xCD: case 0xDD: case 0xED: case 0xFD: Call(); break;

      case 0xC1: SetBC(Pop()); break;
      case 0xD1: SetDE(Pop()); break;
      case 0xE1: SetHL(Pop()); break;
      // SetPSW unpacks the flag bytes. Bits 1, 3 and 5 of the popped byte survive only in F, until
      // the next GetF repacks it.
      case 0xF1: SetPSW(Pop()); break;
      case 0xC5: Push(GetBC()); break;
      case 0xD5: Push(GetDE()); break;
      case 0xE5: Push(GetHL()); break;
      // GetF packs first: A = 0x12 with Z and CY set pushes 0x1243.
      case 0xF5: Push(GetPSW()); break;

      // opcode & 0x38 is the vector: 0xCF goes to 0x08 and 0xFF to 0x38. PC already points past
      // the one-byte RST.
      case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
        Push(PC);
        PC = opcode & 0x38;
        break;

      // With the default port hooks, OUT 0x12 writes memory 0x1212.
      case 0xD3: {
        uint8_t port = FetchByte();
        OnPortOut(port, A);
        break;
      }
      case 0xDB: {
        uint8_t port = FetchByte();
        A = OnPortIn(port);
        break;
      }

      // StackFlag covers both the read and the write of XTHL. The old stack word is read before HL
      // overwrites it.
      case 0xE3: {
        StackFlag = true;
        uint16_t value = ReadWord(SP);
        WriteWord(SP, GetHL());
        StackFlag = false;
        SetHL(value);
        break;
      }
      // PCHL jumps without touching the stack.
      case 0xE9: PC = GetHL(); break;
      case 0xEB: {
        uint16_t de = GetDE();
        SetDE(GetHL());
        SetHL(de);
        break;
      }
      case 0xF9: SP = GetHL(); break;

      // InterruptFlag changes before the hook runs, so the hook sees the new state. Interrupt only
      // tests this flag, so EI takes effect at once.
      case 0xF3:
        InterruptFlag = false;
        OnDisableInterrupts();
        break;
      case 0xFB:
        InterruptFlag = true;
        OnEnableInterrupts();
        break;
    }
  }
}

// A halted processor idles to the end of the slice in HLT-sized steps and
// resumes after the HLT on the next slice.
void TIntel8080::Halt(int32_t target) {
  // One HLT step was already charged by the loop before Halt runs.
  int64_t step = TactTable[0x76];
  int64_t remaining = static_cast<int64_t>(target) - LocalTacts;
  // If the slice is already used up, nothing more is added.
  if (remaining <= 0) return;
  // A zero or negative step would never advance, so the processor jumps straight to the target.
  if (step <= 0) {
    LocalTacts = target;
    return;
  }
  // Rounds up to whole HLT steps. With target 1000, LocalTacts 990 and step 4, remaining is 10, 12
  // is added, and LocalTacts ends at 1002.
  LocalTacts += static_cast<int32_t>((remaining + step - 1) / step * step);
}
