/*
 * Saves the base processor state, then A, P, X, Y, S and PC under named keys, and loads them back
 * the same way.
 */
#include "cpu/mos6502/mos6502.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TMOS6502::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  writer.WriteByte("A", A);
  writer.WriteByte("P", P);
  writer.WriteByte("X", X);
  writer.WriteByte("Y", Y);
  writer.WriteByte("S", S);
  writer.WriteWord("PC", PC);
}

// Each read also takes the register's present value along with its key.
void TMOS6502::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  A = reader.ReadByte("A", A);
  P = reader.ReadByte("P", P);
  X = reader.ReadByte("X", X);
  Y = reader.ReadByte("Y", Y);
  S = reader.ReadByte("S", S);
  PC = reader.ReadWord("PC", PC);
}
