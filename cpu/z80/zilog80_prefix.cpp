// The CB (bit, rotate, shift) and ED (extended) instruction groups of TZilog80.
#include "cpu/z80/zilog80.h"
#include "cpu/z80/zilog80_alu.h"

using namespace z80detail;

int32_t TZilog80::ExecuteCB() {
  ++RC;
  uint8_t op = FetchByte();
  int r = op & 7;
  int field = (op >> 3) & 7;
  uint8_t value = r == 6 ? ReadByte(HL) : GetRegister(*this, r);
  switch (op >> 6) {
    case 0: value = Rotate(field, value); break;
    case 1:
      Bit(field, value);
      return TactTableCB[op];
    case 2: value = static_cast<uint8_t>(value & ~(1 << field)); break;
    default: value = static_cast<uint8_t>(value | (1 << field)); break;
  }
  if (r == 6)
    WriteByte(HL, value);
  else
    SetRegister(*this, r, value);
  return TactTableCB[op];
}

int32_t TZilog80::ExecuteED() {
  ++RC;
  uint8_t op = FetchByte();
  int32_t tacts = TactTableED[op];
  if (op >= 0x40 && op < 0x80) {
    int field = (op >> 3) & 7;
    switch (op & 7) {
      case 0: {  // IN r,(C); IN F,(C) only sets the flags
        uint8_t value = InFlags(InPort(GetBC()));
        if (field != 6) SetRegister(*this, field, value);
        break;
      }
      case 1:  // OUT (C),r; OUT (C),0
        OutPort(GetBC(), field == 6 ? 0 : GetRegister(*this, field));
        break;
      case 2:
        if (field & 1)
          Adc16(GetPair(field >> 1));
        else
          Sbc16(GetPair(field >> 1));
        break;
      case 3:
        if (field & 1)
          SetPair(field >> 1, ReadWord(FetchWord()));
        else
          WriteWord(FetchWord(), GetPair(field >> 1));
        break;
      case 4: {  // NEG and its mirrors
        uint8_t value = A;
        A = 0;
        Sub8(value, false);
        break;
      }
      case 5:  // RETN, RETI and their mirrors
        IFF1 = IFF2;
        PC = Pop();
        break;
      case 6: {
        static constexpr uint8_t Modes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
        IM = Modes[field];
        break;
      }
      default:
        switch (field) {
          case 0: I = A; break;
          case 1: SetR(A); break;
          case 2:
          case 3:
            A = field == 2 ? I : GetR();
            if (field == 3) RC &= 0x7F;
            SetSZ53(A);
            FPV = IFF2;
            FH = FN = false;
            break;
          case 4: {  // RRD
            uint8_t m = ReadByte(HL);
            WriteByte(HL, static_cast<uint8_t>(A << 4 | m >> 4));
            A = static_cast<uint8_t>((A & 0xF0) | (m & 0x0F));
            InFlags(A);
            break;
          }
          case 5: {  // RLD
            uint8_t m = ReadByte(HL);
            WriteByte(HL, static_cast<uint8_t>(m << 4 | (A & 0x0F)));
            A = static_cast<uint8_t>((A & 0xF0) | m >> 4);
            InFlags(A);
            break;
          }
          default: break;  // ED 77, ED 7F
        }
        break;
    }
    return tacts;
  }
  if (op < 0xA0 || op > 0xBB || (op & 7) > 3) return tacts;

  // Block instructions: one transfer per pass; a repeating form moves PC
  // back onto itself while it has work left.
  bool decrement = (op & 0x08) != 0;
  bool repeat = (op & 0x10) != 0;
  uint16_t step = decrement ? 0xFFFF : 1;
  switch (op & 3) {
    case 0: {  // LDI, LDD, LDIR, LDDR
      WriteByte(DE, ReadByte(HL));
      HL = static_cast<uint16_t>(HL + step);
      DE = static_cast<uint16_t>(DE + step);
      uint16_t bc = static_cast<uint16_t>(GetBC() - 1);
      SetBC(bc);
      FPV = bc != 0;
      FH = FN = false;
      if (repeat && bc != 0) {
        PC -= 2;
        tacts += ExtraTactTableED[op];
      }
      break;
    }
    case 1: {  // CPI, CPD, CPIR, CPDR
      bool carry = FC;
      Compare(ReadByte(HL));
      FC = carry;
      HL = static_cast<uint16_t>(HL + step);
      uint16_t bc = static_cast<uint16_t>(GetBC() - 1);
      SetBC(bc);
      FPV = bc != 0;
      if (repeat && bc != 0 && !FZ) {
        PC -= 2;
        tacts += ExtraTactTableED[op];
      }
      break;
    }
    case 2:  // INI, IND, INIR, INDR: the port is addressed before B counts down
      WriteByte(HL, InPort(GetBC()));
      HL = static_cast<uint16_t>(HL + step);
      --B;
      FN = true;
      FZ = repeat || B == 0;
      if (repeat && B != 0) {
        PC -= 2;
        tacts += ExtraTactTableED[op];
      }
      break;
    default: {  // OUTI, OUTD, OTIR, OTDR: B counts down before the output
      uint8_t value = ReadByte(HL);
      --B;
      OutPort(GetBC(), value);
      HL = static_cast<uint16_t>(HL + step);
      FN = true;
      FZ = repeat || B == 0;
      if (repeat && B != 0) {
        PC -= 2;
        tacts += ExtraTactTableED[op];
      }
      break;
    }
  }
  return tacts;
}
