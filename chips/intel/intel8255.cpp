/*
 * Models the parallel interface's three port latches in mode 0. A read of port A, B or C first
 * runs OnPortRead so the machine can load input into the latch; a write changes only output bits
 * and then runs OnPortWrite. Both kinds of control word go through WritePort, so they obey the
 * same direction rules and hooks: a mode set clears the output latches, and a bit set/reset
 * changes one bit of C.
 */
#include "chips/intel/intel8255.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TIntel8255::TIntel8255(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

uint8_t TIntel8255::ReadPort(int32_t index) {
  switch (index & 3) {
    case 0:
      OnPortRead(this, 0);
      return A;
    case 1:
      OnPortRead(this, 1);
      return B;
    case 2:
      OnPortRead(this, 2);
      return C;
    default:
      return Control;
  }
}

void TIntel8255::WritePort(int32_t index, uint8_t value) {
  switch (index & 3) {
    case 0:
      if (IsInputA()) return;
      A = value;
      break;
    case 1:
      if (IsInputB()) return;
      B = value;
      break;
    case 2: {
      // An input half keeps the bits the outside world put there.
      uint8_t keep = static_cast<uint8_t>((IsInputCHigh() ? 0xF0 : 0) | (IsInputCLow() ? 0x0F : 0));
      // Both halves are input: nothing changes and OnPortWrite is not called.
      if (keep == 0xFF) return;
      C = static_cast<uint8_t>((C & keep) | (value & ~keep));
      break;
    }
    default:
      WriteControl(value);
      return;
  }
  OnPortWrite(this, index & 3);
}

void TIntel8255::WriteControl(uint8_t value) {
  if (value & 0x80) {
    Control = value & 0x7F;
    WritePort(0, 0);
    WritePort(1, 0);
    WritePort(2, 0);
    return;
  }
  const uint8_t bit = static_cast<uint8_t>(1 << ((value >> 1) & 7));
  // Bits 3..1 pick the bit and bit 0 gives its level: 0Fh sets bit 7 of C and 0Eh clears it. An
  // input half of C ignores this.
  WritePort(2, static_cast<uint8_t>((value & 1) ? C | bit : C & ~bit));
}

void TIntel8255::Reset() {
  TDevice::Reset();
  A = B = C = 0;
  Control = ResetControl;
}

void TIntel8255::SaveState(TQrWriter& writer) {
  writer.WriteByte("A", A);
  writer.WriteByte("B", B);
  writer.WriteByte("C", C);
  writer.WriteByte("Control", Control);
}

void TIntel8255::LoadState(TQrReader& reader) {
  A = reader.ReadByte("A", A);
  B = reader.ReadByte("B", B);
  C = reader.ReadByte("C", C);
  Control = reader.ReadByte("Control", Control);
}
