// The DD and FD forms of TZilog80: HL replaced by the working index register
// ID, H and L by its halves, (HL) by (ID + displacement).
#include "cpu/z80/zilog80.h"
#include "cpu/z80/zilog80_alu.h"

using namespace z80detail;

int32_t TZilog80::ExecuteIndex() {
  ++RC;
  uint8_t op = FetchByte();
  int32_t tacts = TactTableXY[op];
  auto address = [this] { return static_cast<uint16_t>(ID + static_cast<int8_t>(FetchByte())); };

  if (op >= 0x40 && op < 0xC0) {
    int s = op & 7;
    int d = (op >> 3) & 7;
    if (op < 0x80) {
      if (op == 0x76) return tacts;  // no HALT here: a two-byte no-operation
      if (s == 6) {
        SetRegister(*this, d, ReadByte(address()));  // LD r,(ID+d) loads the real H and L
        return tacts;
      }
      if (d == 6) {
        WriteByte(address(), GetRegister(*this, s));
        return tacts;
      }
      if (s == 4 || s == 5 || d == 4 || d == 5) {
        SetIndexRegister(*this, d, GetIndexRegister(*this, s));
        return tacts;
      }
    } else {
      if (s == 6) {
        Alu(d, ReadByte(address()));
        return tacts;
      }
      if (s == 4 || s == 5) {
        Alu(d, GetIndexRegister(*this, s));
        return tacts;
      }
    }
  } else {
    switch (op) {
      case 0x09: ID = Add16(ID, GetBC()); return tacts;
      case 0x19: ID = Add16(ID, DE); return tacts;
      case 0x29: ID = Add16(ID, ID); return tacts;
      case 0x39: ID = Add16(ID, SP); return tacts;
      case 0x21: ID = FetchWord(); return tacts;
      case 0x22: WriteWord(FetchWord(), ID); return tacts;
      case 0x2A: ID = ReadWord(FetchWord()); return tacts;
      case 0x23: ++ID; return tacts;
      case 0x2B: --ID; return tacts;
      case 0x24: SetIndexRegister(*this, 4, Inc8(GetIndexRegister(*this, 4))); return tacts;
      case 0x25: SetIndexRegister(*this, 4, Dec8(GetIndexRegister(*this, 4))); return tacts;
      case 0x26: SetIndexRegister(*this, 4, FetchByte()); return tacts;
      case 0x2C: SetIndexRegister(*this, 5, Inc8(GetIndexRegister(*this, 5))); return tacts;
      case 0x2D: SetIndexRegister(*this, 5, Dec8(GetIndexRegister(*this, 5))); return tacts;
      case 0x2E: SetIndexRegister(*this, 5, FetchByte()); return tacts;
      case 0x34: {
        uint16_t a = address();
        WriteByte(a, Inc8(ReadByte(a)));
        return tacts;
      }
      case 0x35: {
        uint16_t a = address();
        WriteByte(a, Dec8(ReadByte(a)));
        return tacts;
      }
      case 0x36: {
        uint16_t a = address();
        WriteByte(a, FetchByte());
        return tacts;
      }
      case 0xCB: return ExecuteIndexCB();
      case 0xE1: ID = Pop(); return tacts;
      case 0xE5: Push(ID); return tacts;
      case 0xE3: {
        uint16_t value = ReadWord(SP);
        WriteWord(SP, ID);
        ID = value;
        return tacts;
      }
      case 0xE9: PC = ID; return tacts;
      case 0xF9: SP = ID; return tacts;
      default: break;
    }
  }
  // No index form: the prefix stands alone and the byte runs again as an
  // unprefixed instruction on the next pass.
  --PC;
  return tacts;
}

int32_t TZilog80::ExecuteIndexCB() {
  // The displacement precedes the operation byte; neither counts as a refresh.
  uint16_t address = static_cast<uint16_t>(ID + static_cast<int8_t>(FetchByte()));
  uint8_t op = FetchByte();
  int field = (op >> 3) & 7;
  uint8_t value = ReadByte(address);
  switch (op >> 6) {
    case 0: value = Rotate(field, value); break;
    case 1:
      Bit(field, value);
      return TactTableXYCB[op];
    case 2: value = static_cast<uint8_t>(value & ~(1 << field)); break;
    default: value = static_cast<uint8_t>(value | (1 << field)); break;
  }
  WriteByte(address, value);
  if ((op & 7) != 6) SetRegister(*this, op & 7, value);
  return TactTableXYCB[op];
}
