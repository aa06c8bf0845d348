#include "cpu/z80/zilog80.h"

#include <algorithm>

namespace {

// Durations of the unprefixed instructions; conditional ones hold the
// not-taken time here and the rest in the extra table. Prefix bytes are 0:
// their groups carry the whole duration.
constexpr int32_t DefaultTacts[256] = {
    // 0  1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4,  10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7,  4,   // 0
    8,  10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7,  4,   // 1
    7,  10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7,  4,   // 2
    7,  10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7,  4,   // 3
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 4
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 5
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 6
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,   // 7
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 8
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // 9
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // A
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,   // B
    5,  10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7,  11,  // C
    5,  10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7,  11,  // D
    5,  10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7,  11,  // E
    5,  10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7,  11,  // F
};

void FillDefaultTables(TZilog80& z) {
  std::copy(std::begin(DefaultTacts), std::end(DefaultTacts), z.TactTable);
  std::fill(std::begin(z.ExtraTactTable), std::end(z.ExtraTactTable), 0);
  z.ExtraTactTable[0x10] = 5;  // DJNZ 13/8
  for (int cc = 0; cc < 4; ++cc) z.ExtraTactTable[0x20 + 8 * cc] = 5;  // JR cc 12/7
  for (int cc = 0; cc < 8; ++cc) {
    z.ExtraTactTable[0xC0 + 8 * cc] = 6;  // RET cc 11/5
    z.ExtraTactTable[0xC4 + 8 * cc] = 7;  // CALL cc 17/10
  }

  for (int op = 0; op < 256; ++op) {
    bool memory = (op & 7) == 6;
    bool bit = op >= 0x40 && op < 0x80;
    z.TactTableCB[op] = memory ? (bit ? 12 : 15) : 8;
    z.TactTableXYCB[op] = bit ? 20 : 23;
  }

  // ED: undefined bytes and the mirrors are 8-tact no-operations.
  std::fill(std::begin(z.TactTableED), std::end(z.TactTableED), 8);
  std::fill(std::begin(z.ExtraTactTableED), std::end(z.ExtraTactTableED), 0);
  for (int field = 0; field < 8; ++field) {
    int base = 0x40 + 8 * field;
    z.TactTableED[base + 0] = 12;  // IN r,(C)
    z.TactTableED[base + 1] = 12;  // OUT (C),r
    z.TactTableED[base + 2] = 15;  // SBC/ADC HL,rr
    z.TactTableED[base + 3] = 20;  // LD (nn),rr / LD rr,(nn)
    z.TactTableED[base + 4] = 8;   // NEG
    z.TactTableED[base + 5] = 14;  // RETN, RETI
    z.TactTableED[base + 6] = 8;   // IM
  }
  z.TactTableED[0x47] = z.TactTableED[0x4F] = z.TactTableED[0x57] = z.TactTableED[0x5F] = 9;
  z.TactTableED[0x67] = z.TactTableED[0x6F] = 18;
  for (int op = 0xA0; op <= 0xBB; ++op) {
    if ((op & 7) > 3) continue;
    z.TactTableED[op] = 16;
    if (op >= 0xB0) z.ExtraTactTableED[op] = 5;  // repeating: 21 per pass, 16 on the last
  }

  // DD/FD: 4 where the prefix has no effect; the index forms below.
  std::fill(std::begin(z.TactTableXY), std::end(z.TactTableXY), 4);
  for (int op : {0x09, 0x19, 0x29, 0x39}) z.TactTableXY[op] = 15;
  z.TactTableXY[0x21] = 14;
  z.TactTableXY[0x22] = z.TactTableXY[0x2A] = 20;
  z.TactTableXY[0x23] = z.TactTableXY[0x2B] = 10;
  for (int op : {0x24, 0x25, 0x2C, 0x2D}) z.TactTableXY[op] = 9;
  z.TactTableXY[0x26] = z.TactTableXY[0x2E] = 11;
  z.TactTableXY[0x34] = z.TactTableXY[0x35] = 23;
  z.TactTableXY[0x36] = 19;
  for (int op = 0x40; op < 0xC0; ++op) {
    int s = op & 7, d = (op >> 3) & 7;
    bool half = s == 4 || s == 5 || (op < 0x80 && (d == 4 || d == 5));
    if (op < 0x80 && (s == 6) != (d == 6))
      z.TactTableXY[op] = 19;  // LD r,(ID+d) / LD (ID+d),r
    else if (op >= 0x80 && s == 6)
      z.TactTableXY[op] = 19;  // ALU (ID+d)
    else if (half && s != 6 && (op >= 0x80 || d != 6))
      z.TactTableXY[op] = 9;  // the index halves
  }
  z.TactTableXY[0x76] = 8;
  z.TactTableXY[0xE1] = 14;
  z.TactTableXY[0xE3] = 23;
  z.TactTableXY[0xE5] = 15;
  z.TactTableXY[0xE9] = 8;
  z.TactTableXY[0xF9] = 10;
  z.TactTableXY[0xCB] = 0;  // the DD CB table carries the whole duration

  z.InterruptTacts[0] = z.InterruptTacts[1] = 13;
  z.InterruptTacts[2] = 19;
  z.NmiTacts = 13;
}

}  // namespace

TZilog80::TZilog80(TMachine* machine, std::string name) : TProcessorDevice(machine, std::move(name)) {
  FillDefaultTables(*this);
}

uint8_t TZilog80::GetF() const {
  return static_cast<uint8_t>((FS ? 0x80 : 0) | (FZ ? 0x40 : 0) | (F5 ? 0x20 : 0) | (FH ? 0x10 : 0) |
                              (F3 ? 0x08 : 0) | (FPV ? 0x04 : 0) | (FN ? 0x02 : 0) | (FC ? 0x01 : 0));
}

void TZilog80::SetF(uint8_t f) {
  FS = f & 0x80;
  FZ = f & 0x40;
  F5 = f & 0x20;
  FH = f & 0x10;
  F3 = f & 0x08;
  FPV = f & 0x04;
  FN = f & 0x02;
  FC = f & 0x01;
}

void TZilog80::SetAF(uint16_t value) {
  A = static_cast<uint8_t>(value >> 8);
  SetF(static_cast<uint8_t>(value));
}

void TZilog80::ExchangeAF() {
  uint16_t af = GetAF();
  SetAF(AF1);
  AF1 = af;
}

void TZilog80::Reset() {
  TProcessorDevice::Reset();
  PC = SP = 0;
  A = 0;
  SetF(0);
  SetBC(0);
  DE = HL = 0;
  AF1 = BC1 = DE1 = HL1 = 0;
  IX = IY = ID = 0;
  R = 0x80;
  RC = 0;
  I = 0;
  IFF1 = IFF2 = false;
  IM = 0;
  OpcodeFetch = false;
  NmiRequested = false;
}

void TZilog80::Interrupt() {
  if (!IFF1) return;
  Push(PC);
  IFF1 = IFF2 = false;
  if (IM == 2) {
    // The data bus floats to FFh, so the vector is read at I*256 + 255.
    PC = ReadWord(static_cast<uint16_t>(I << 8 | 0xFF));
    AddTacts(InterruptTacts[2]);
  } else {
    PC = 0x0038;
    AddTacts(InterruptTacts[IM == 1 ? 1 : 0]);
  }
}

bool TZilog80::NonMaskableInterrupt() {
  bool previous = IFF1;
  Push(PC);
  IFF2 = IFF1;
  IFF1 = false;
  PC = 0x0066;
  AddTacts(NmiTacts);
  return previous;
}
