// The saved state of TZilog80: the tact counters, then the registers.
#include "cpu/z80/zilog80.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

// Writes each flag as its own boolean and each register under its own key, after the base
// processor state. LoadState reads the same keys back.
void TZilog80::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  writer.WriteBoolean("FS", FS);
  writer.WriteBoolean("FZ", FZ);
  writer.WriteBoolean("F5", F5);
  writer.WriteBoolean("FH", FH);
  writer.WriteBoolean("F3", F3);
  writer.WriteBoolean("FPV", FPV);
  writer.WriteBoolean("FN", FN);
  writer.WriteBoolean("FC", FC);
  writer.WriteByte("A", A);
  writer.WriteWord("HL", HL);
  writer.WriteByte("B", B);
  writer.WriteByte("C", C);
  writer.WriteWord("DE", DE);
  writer.WriteWord("AF1", AF1);
  writer.WriteWord("HL1", HL1);
  writer.WriteWord("BC1", BC1);
  writer.WriteWord("DE1", DE1);
  writer.WriteWord("IX", IX);
  writer.WriteWord("IY", IY);
  writer.WriteWord("ID", ID);
  writer.WriteWord("SP", SP);
  writer.WriteWord("PC", PC);
  writer.WriteByte("I", I);
  writer.WriteByte("R", R);
  // RC is unsigned but goes through the signed integer writer. The cast keeps its bits, and the
  // matching cast in LoadState restores values above 0x7FFFFFFF.
  writer.WriteInteger("RC", static_cast<int32_t>(RC));
  writer.WriteBoolean("IFF1", IFF1);
  writer.WriteBoolean("IFF2", IFF2);
  writer.WriteByte("IM", IM);
}

void TZilog80::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  // Each read passes the current value as the default, so a key missing from the document leaves
  // its field as it was.
  FS = reader.ReadBoolean("FS", FS);
  FZ = reader.ReadBoolean("FZ", FZ);
  F5 = reader.ReadBoolean("F5", F5);
  FH = reader.ReadBoolean("FH", FH);
  F3 = reader.ReadBoolean("F3", F3);
  FPV = reader.ReadBoolean("FPV", FPV);
  FN = reader.ReadBoolean("FN", FN);
  FC = reader.ReadBoolean("FC", FC);
  A = reader.ReadByte("A", A);
  HL = reader.ReadWord("HL", HL);
  B = reader.ReadByte("B", B);
  C = reader.ReadByte("C", C);
  DE = reader.ReadWord("DE", DE);
  AF1 = reader.ReadWord("AF1", AF1);
  HL1 = reader.ReadWord("HL1", HL1);
  BC1 = reader.ReadWord("BC1", BC1);
  DE1 = reader.ReadWord("DE1", DE1);
  IX = reader.ReadWord("IX", IX);
  IY = reader.ReadWord("IY", IY);
  ID = reader.ReadWord("ID", ID);
  SP = reader.ReadWord("SP", SP);
  PC = reader.ReadWord("PC", PC);
  I = reader.ReadByte("I", I);
  R = reader.ReadByte("R", R);
  RC = static_cast<uint32_t>(reader.ReadInteger("RC", static_cast<int32_t>(RC)));
  IFF1 = reader.ReadBoolean("IFF1", IFF1);
  IFF2 = reader.ReadBoolean("IFF2", IFF2);
  // A damaged document must not leave an interrupt mode the processor lacks.
  uint8_t mode = reader.ReadByte("IM", IM);
  // For example, a stored 5 leaves IM as it was, while 0, 1 and 2 are taken.
  IM = mode <= 2 ? mode : IM;
}
