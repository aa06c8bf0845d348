// The unprefixed instructions and the execution loop of TZilog80.
#include "cpu/z80/zilog80.h"
#include "cpu/z80/zilog80_alu.h"

using namespace z80detail;

// Case labels with the register fields taken from the opcode, so that every
// register access folds to a plain field access.
#define Z80_REP8(M, base) M(base) M(base + 1) M(base + 2) M(base + 3) M(base + 4) M(base + 5) M(base + 6) M(base + 7)

// Runs whole instructions until LocalTacts reaches target. An instruction that starts below the
// target still completes, so LocalTacts can end past it. Each pass fetches the opcode, starts from
// its TactTable cost, lets branching cases add ExtraTactTable, lets prefixes substitute their
// group's cost, then adds the total.
void TZilog80::Execute(int32_t target) {
  while (LocalTacts < target) {
    // One refresh step per opcode fetch; the prefixed groups add their own.
    ++RC;
    // The flag is raised only around the first byte's read, which marks the opcode fetch apart
    // from operand and data reads.
    OpcodeFetch = true;
    uint8_t op = ReadByte(PC++);
    OpcodeFetch = false;
    int32_t tacts = TactTable[op];
    switch (op) {
      case 0x00: break;

      // LD rr,nn
      case 0x01: SetBC(FetchWord()); break;
      case 0x11: DE = FetchWord(); break;
      case 0x21: HL = FetchWord(); break;
      case 0x31: SP = FetchWord(); break;

      case 0x02: WriteByte(GetBC(), A); break;
      case 0x12: WriteByte(DE, A); break;
      case 0x0A: A = ReadByte(GetBC()); break;
      case 0x1A: A = ReadByte(DE); break;
      case 0x22: WriteWord(FetchWord(), HL); break;
      case 0x2A: HL = ReadWord(FetchWord()); break;
      case 0x32: WriteByte(FetchWord(), A); break;
      case 0x3A: A = ReadByte(FetchWord()); break;

      // INC rr, DEC rr
      case 0x03: SetBC(static_cast<uint16_t>(GetBC() + 1)); break;
      case 0x13: ++DE; break;
      case 0x23: ++HL; break;
      case 0x33: ++SP; break;
      case 0x0B: SetBC(static_cast<uint16_t>(GetBC() - 1)); break;
      case 0x1B: --DE; break;
      case 0x2B: --HL; break;
      case 0x3B: --SP; break;

      // INC r, DEC r, LD r,n
#define Z80_INC_DEC_LD(r)                                                      \
  case 0x04 + 8 * r: SetRegister(*this, r, Inc8(GetRegister(*this, r))); break; \
  case 0x05 + 8 * r: SetRegister(*this, r, Dec8(GetRegister(*this, r))); break; \
  case 0x06 + 8 * r: SetRegister(*this, r, FetchByte()); break;
      Z80_INC_DEC_LD(0)
      Z80_INC_DEC_LD(1)
      Z80_INC_DEC_LD(2)
      Z80_INC_DEC_LD(3)
      Z80_INC_DEC_LD(4)
      Z80_INC_DEC_LD(5)
      Z80_INC_DEC_LD(7)
#undef Z80_INC_DEC_LD
      case 0x34: WriteByte(HL, Inc8(ReadByte(HL))); break;
      case 0x35: WriteByte(HL, Dec8(ReadByte(HL))); break;
      case 0x36: WriteByte(HL, FetchByte()); break;

      // Accumulator rotates keep S, Z and P/V.
      case 0x07:
        // Unlike the CB rotates through Rotate, these four leave FS, FZ and FPV alone and take
        // bits 5 and 3 from the new A.
        FC = (A & 0x80) != 0;
        A = static_cast<uint8_t>(A << 1 | A >> 7);
        FH = FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      case 0x0F:
        FC = (A & 1) != 0;
        A = static_cast<uint8_t>(A >> 1 | A << 7);
        FH = FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      case 0x17: {
        // The old carry is saved because FC is overwritten before it is shifted in.
        bool carry = FC;
        FC = (A & 0x80) != 0;
        A = static_cast<uint8_t>(A << 1 | (carry ? 1 : 0));
        FH = FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      }
      case 0x1F: {
        bool carry = FC;
        FC = (A & 1) != 0;
        A = static_cast<uint8_t>(A >> 1 | (carry ? 0x80 : 0));
        FH = FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      }

      case 0x08: ExchangeAF(); break;

      // ADD HL,rr
      case 0x09: HL = Add16(HL, GetBC()); break;
      case 0x19: HL = Add16(HL, DE); break;
      case 0x29: HL = Add16(HL, HL); break;
      case 0x39: HL = Add16(HL, SP); break;

      case 0x10:
        // The displacement is skipped unread when the loop ends.
        if (--B != 0) {
          // The offset is signed and counts from the byte after it. With DJNZ at 0x0FFF and offset
          // 0xFE at 0x1000, PC becomes 0x1001 minus 2, which is 0x0FFF, so the loop repeats.
          PC = static_cast<uint16_t>(PC + 1 + static_cast<int8_t>(ReadByte(PC)));
          tacts += ExtraTactTable[op];
        } else {
          ++PC;
        }
        break;
      case 0x18: PC = static_cast<uint16_t>(PC + 1 + static_cast<int8_t>(ReadByte(PC))); break;
      case 0x20:
      case 0x28:
      case 0x30:
      case 0x38:
        // Bits 3 and 4 of 0x20, 0x28, 0x30 and 0x38 give 0 to 3, which Condition reads as NZ, Z,
        // NC and C.
        if (Condition(*this, (op >> 3) & 3)) {
          PC = static_cast<uint16_t>(PC + 1 + static_cast<int8_t>(ReadByte(PC)));
          tacts += ExtraTactTable[op];
        } else {
          ++PC;
        }
        break;

      case 0x27: Daa(); break;
      // CPL changes only H, N, 5 and 3, and takes the last two from the complemented A.
      case 0x2F:
        A = static_cast<uint8_t>(~A);
        FH = FN = true;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      // SCF takes bits 5 and 3 from A and leaves S, Z and P/V as they were.
      case 0x37:
        FC = true;
        FH = FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;
      // The old carry is copied into H before FC is inverted, because FH reads FC.
      case 0x3F:
        FH = FC;
        FC = !FC;
        FN = false;
        F5 = (A & 0x20) != 0;
        F3 = (A & 0x08) != 0;
        break;

      // LD r,r' / LD r,(HL) / LD (HL),r
#define Z80_LD(op)                                                                              \
  case op:                                                                                      \
    if constexpr (((op) & 7) == 6)                                                              \
      SetRegister(*this, ((op) >> 3) & 7, ReadByte(HL));                                        \
    else if constexpr ((((op) >> 3) & 7) == 6)                                                  \
      WriteByte(HL, GetRegister(*this, (op) & 7));                                              \
    else                                                                                        \
      SetRegister(*this, ((op) >> 3) & 7, GetRegister(*this, (op) & 7));                        \
    break;
      // Z80_REP8 makes one case per source register, and the branches fold at compile time from
      // the opcode's own bits. The 0x70 row is written out so 0x76 stays HALT.
      Z80_REP8(Z80_LD, 0x40)
      Z80_REP8(Z80_LD, 0x48)
      Z80_REP8(Z80_LD, 0x50)
      Z80_REP8(Z80_LD, 0x58)
      Z80_REP8(Z80_LD, 0x60)
      Z80_REP8(Z80_LD, 0x68)
      Z80_LD(0x70)
      Z80_LD(0x71)
      Z80_LD(0x72)
      Z80_LD(0x73)
      Z80_LD(0x74)
      Z80_LD(0x75)
      Z80_LD(0x77)
      Z80_REP8(Z80_LD, 0x78)
#undef Z80_LD

      case 0x76: {
        // HALT spends the rest of the slice at once, one step per refresh
        // cycle; PC already points past it, so the next call goes on there.
        int32_t step = tacts > 0 ? tacts : 1;
        // At least one step, even when the machine's read callback has
        // already pushed the counter to the target.
        int32_t steps = LocalTacts < target ? (target - LocalTacts - 1) / step + 1 : 1;
        // For example, LocalTacts 100, target 120 and step 4 give (120-100-1)/4+1 = 5 steps, which
        // is 20 tacts and lands exactly on the target. RC gains one per step after the first,
        // which the fetch already counted.
        tacts = step * steps;
        RC += static_cast<uint32_t>(steps - 1);
        break;
      }

      // ALU A,r / A,(HL)
#define Z80_ALU(op)                                  \
  case op:                                           \
    if constexpr (((op) & 7) == 6)                   \
      Alu(((op) >> 3) & 7, ReadByte(HL));            \
    else                                             \
      Alu(((op) >> 3) & 7, GetRegister(*this, (op) & 7)); \
    break;
      // Bits 3 to 5 pick the Alu operation and bits 0 to 2 the source; source 6 reads memory at
      // HL.
      Z80_REP8(Z80_ALU, 0x80)
      Z80_REP8(Z80_ALU, 0x88)
      Z80_REP8(Z80_ALU, 0x90)
      Z80_REP8(Z80_ALU, 0x98)
      Z80_REP8(Z80_ALU, 0xA0)
      Z80_REP8(Z80_ALU, 0xA8)
      Z80_REP8(Z80_ALU, 0xB0)
      Z80_REP8(Z80_ALU, 0xB8)
#undef Z80_ALU

      // ALU A,n
      case 0xC6: Add8(FetchByte(), false); break;
      // ADC and SBC pass the carry held before the operation.
      case 0xCE: Add8(FetchByte(), FC); break;
      case 0xD6: Sub8(FetchByte(), false); break;
      case 0xDE: Sub8(FetchByte(), FC); break;
      case 0xE6: And8(FetchByte()); break;
      case 0xEE: Xor8(FetchByte()); break;
      case 0xF6: Or8(FetchByte()); break;
      case 0xFE: Compare(FetchByte()); break;

      // RET cc, JP cc, CALL cc, RST
#define Z80_COND(cc)                                      \
  case 0xC0 + 8 * cc:                                     \
    if (Condition(*this, cc)) {                           \
      PC = Pop();                                         \
      tacts += ExtraTactTable[op];                        \
    }                                                     \
    break;                                                \
  case 0xC2 + 8 * cc:                                     \
    if (Condition(*this, cc))                             \
      PC = FetchWord();                                   \
    else                                                  \
      PC += 2;                                            \
    break;                                                \
  case 0xC4 + 8 * cc:                                     \
    if (Condition(*this, cc)) {                           \
      uint16_t address = FetchWord();                     \
      Push(PC);                                           \
      PC = address;                                       \
      tacts += ExtraTactTable[op];                        \
    } else {                                              \
      PC += 2;                                            \
    }                                                     \
    break;                                                \
  case 0xC7 + 8 * cc:                                     \
    Push(PC);                                             \
    PC = 8 * cc;                                          \
    break;
      // Each instance covers one condition code. RET cc and CALL cc add ExtraTactTable only when
      // taken. A JP or CALL not taken skips its two address bytes. RST pushes PC and jumps to 8
      // times cc, so cc 7 gives 0x38.
      Z80_COND(0)
      Z80_COND(1)
      Z80_COND(2)
      Z80_COND(3)
      Z80_COND(4)
      Z80_COND(5)
      Z80_COND(6)
      Z80_COND(7)
#undef Z80_COND

      case 0xC1: SetBC(Pop()); break;
      case 0xD1: DE = Pop(); break;
      case 0xE1: HL = Pop(); break;
      // AF goes through SetAF and GetAF because the flags live as separate fields, not as a byte.
      case 0xF1: SetAF(Pop()); break;
      case 0xC5: Push(GetBC()); break;
      case 0xD5: Push(DE); break;
      case 0xE5: Push(HL); break;
      case 0xF5: Push(GetAF()); break;

      case 0xC3: PC = FetchWord(); break;
      case 0xC9: PC = Pop(); break;
      // The address is fetched before the push, so the return address is the byte after the
      // three-byte call.
      case 0xCD: {
        uint16_t address = FetchWord();
        Push(PC);
        PC = address;
        break;
      }

      case 0xD3: OutPort(FetchByte(), A); break;  // high byte of the port is 0
      // A becomes the high byte of the port address: A=0x12 with n=0x34 reads port 0x1234.
      case 0xDB: A = InPort(static_cast<uint16_t>(A << 8 | FetchByte())); break;

      // Swaps BC, DE and HL with their alternates; AF1 is swapped only by ExchangeAF at 0x08.
      case 0xD9: {
        uint16_t bc = GetBC();
        SetBC(BC1);
        BC1 = bc;
        uint16_t t = DE;
        DE = DE1;
        DE1 = t;
        t = HL;
        HL = HL1;
        HL1 = t;
        break;
      }
      case 0xE3: {
        uint16_t value = ReadWord(SP);
        WriteWord(SP, HL);
        HL = value;
        break;
      }
      case 0xE9: PC = HL; break;
      case 0xEB: {
        uint16_t t = DE;
        DE = HL;
        HL = t;
        break;
      }
      // DI and EI set IFF1 and IFF2 together; IFF2 is the copy that RETN and RETI restore IFF1
      // from.
      case 0xF3: IFF1 = IFF2 = false; break;
      case 0xFB: IFF1 = IFF2 = true; break;
      case 0xF9: SP = HL; break;

      // CB and ED return the full cost of the prefixed instruction, which replaces the prefix
      // byte's base cost.
      case 0xCB: tacts = ExecuteCB(); break;
      case 0xED: tacts = ExecuteED(); break;
      // DD and FD share ExecuteIndex. The chosen register is copied into ID and written back
      // afterwards, so every change to ID lands in IX or IY.
      case 0xDD:
        ID = IX;
        tacts = ExecuteIndex();
        IX = ID;
        break;
      case 0xFD:
        ID = IY;
        tacts = ExecuteIndex();
        IY = ID;
        break;
    }
    // The target is compared only here, between instructions.
    LocalTacts += tacts;
    // An NMI is taken only between whole instructions, and the request is cleared before the
    // handler, so one request gives one NonMaskableInterrupt call.
    if (NmiRequested) [[unlikely]] {
      NmiRequested = false;
      NonMaskableInterrupt();
    }
  }
}
