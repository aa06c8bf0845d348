/*
 * Saves and loads the 8080 registers as named entries after the base device's state, in the same
 * order both ways. Each read receives the current value as its second argument.
 */
#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TIntel8080::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  writer.WriteByte("A", A);
  // Flags are stored as one packed byte, with bit 1 set and bits 3 and 5 clear.
  writer.WriteByte("F", GetF());
  writer.WriteByte("B", B);
  writer.WriteByte("C", C);
  writer.WriteByte("D", D);
  writer.WriteByte("E", E);
  writer.WriteByte("H", H);
  writer.WriteByte("L", L);
  writer.WriteWord("SP", SP);
  writer.WriteWord("PC", PC);
  writer.WriteBoolean("InterruptFlag", InterruptFlag);
  writer.WriteBoolean("StackFlag", StackFlag);
}

void TIntel8080::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  A = reader.ReadByte("A", A);
  // SetF unpacks the loaded byte back into the separate flag bytes.
  SetF(reader.ReadByte("F", GetF()));
  B = reader.ReadByte("B", B);
  C = reader.ReadByte("C", C);
  D = reader.ReadByte("D", D);
  E = reader.ReadByte("E", E);
  H = reader.ReadByte("H", H);
  L = reader.ReadByte("L", L);
  SP = reader.ReadWord("SP", SP);
  PC = reader.ReadWord("PC", PC);
  InterruptFlag = reader.ReadBoolean("InterruptFlag", InterruptFlag);
  // StackFlag is restored too, though it is set only during a stack access.
  StackFlag = reader.ReadBoolean("StackFlag", StackFlag);
}
