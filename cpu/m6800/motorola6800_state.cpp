/*
 * Writes and reads the 6800's flags, registers, EAR and the WAI and interrupt-request latches
 * under named keys, each after the base device's own state. Each read passes the field's current
 * value as its default, so a missing key leaves that field unchanged. TactTable, the memory pages
 * and the hooks are not written here.
 */
#include "cpu/m6800/motorola6800.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TMotorola6800::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  writer.WriteBoolean("C", C);
  writer.WriteBoolean("V", V);
  writer.WriteBoolean("Z", Z);
  writer.WriteBoolean("N", N);
  writer.WriteBoolean("I", I);
  writer.WriteBoolean("H", H);
  writer.WriteByte("A", A);
  writer.WriteByte("B", B);
  writer.WriteWord("X", X);
  writer.WriteWord("SP", SP);
  writer.WriteWord("PC", PC);
  writer.WriteWord("EAR", EAR);
  writer.WriteBoolean("AfterWAI", AfterWAI);
  writer.WriteBoolean("IRQRequest", IRQRequest);
}

void TMotorola6800::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  C = reader.ReadBoolean("C", C);
  V = reader.ReadBoolean("V", V);
  Z = reader.ReadBoolean("Z", Z);
  N = reader.ReadBoolean("N", N);
  I = reader.ReadBoolean("I", I);
  H = reader.ReadBoolean("H", H);
  A = reader.ReadByte("A", A);
  B = reader.ReadByte("B", B);
  X = reader.ReadWord("X", X);
  SP = reader.ReadWord("SP", SP);
  PC = reader.ReadWord("PC", PC);
  EAR = reader.ReadWord("EAR", EAR);
  // Restoring both latches resumes a saved WAI, because Execute and Step consult them before their
  // next fetch.
  AfterWAI = reader.ReadBoolean("AfterWAI", AfterWAI);
  IRQRequest = reader.ReadBoolean("IRQRequest", IRQRequest);
}
