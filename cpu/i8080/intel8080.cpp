/*
 * Implements the 8080's non-instruction parts. A compile-time parity table feeds the flag logic.
 * The constructor copies the default tact tables and binds the word and port hooks to their
 * byte-based defaults. The file also holds register reset, packing and unpacking of F, and the two
 * entries by which the machine pushes PC and redirects it (Interrupt, CallAddress). The separate
 * flag bytes are the live state; F is refreshed only when GetF packs them.
 */
#include "cpu/i8080/intel8080.h"

#include <cstring>

static constexpr std::array<uint8_t, 256> MakeParityTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int v = i; v; v >>= 1) bits += v & 1;
    // Counts set bits: 0x03 has two, so its entry is 1; 0x07 has three, so its entry is 0.
    table[i] = (bits & 1) == 0;
  }
  return table;
}

const std::array<uint8_t, 256> TIntel8080::ParityTable = MakeParityTable();

TIntel8080::TIntel8080(TMachine* machine, std::string name) : TProcessorDevice(machine, std::move(name)) {
  SetTactTables(Intel8080DefaultTacts);
  OnReadWord.Bind<&TIntel8080::ReadWordBytes>(this);
  OnWriteWord.Bind<&TIntel8080::WriteWordBytes>(this);
  OnPortIn.Bind<&TIntel8080::ReadPortMemory>(this);
  OnPortOut.Bind<&TIntel8080::WritePortMemory>(this);
}

void TIntel8080::SetTactTables(const TIntel8080Tacts& tables) {
  // Copies both tables into this instance, so a machine can install stretched timings per
  // processor.
  std::memcpy(TactTable, tables.Base, sizeof TactTable);
  std::memcpy(ExtraTactTable, tables.Extra, sizeof ExtraTactTable);
}

void TIntel8080::Reset() {
  TProcessorDevice::Reset();
  A = B = C = D = E = H = L = 0;
  F = 0;
  CY = P = AC = Z = S = 0;
  Flag1 = 1;
  SP = PC = 0;
  InterruptFlag = false;
  StackFlag = false;
}

uint8_t TIntel8080::GetF() {
  F = static_cast<uint8_t>(S << 7 | Z << 6 | AC << 4 | P << 2 | 0x02 | CY);
  return F;
}

void TIntel8080::SetF(uint8_t value) {
  F = value;
  S = (value >> 7) & 1;
  Z = (value >> 6) & 1;
  AC = (value >> 4) & 1;
  P = (value >> 2) & 1;
  CY = value & 1;
}

void TIntel8080::SetPSW(uint16_t value) {
  A = static_cast<uint8_t>(value >> 8);
  SetF(static_cast<uint8_t>(value));
}

void TIntel8080::Interrupt() {
  if (!InterruptFlag) return;
  // Charged as the RST 7 opcode's table entry, so machine-specific tables also time interrupts.
  AddTacts(TactTable[0xFF]);
  Push(PC);
  PC = 0x0038;
}

void TIntel8080::CallAddress(uint16_t address) {
  AddTacts(TactTable[0xCD]);
  Push(PC);
  PC = address;
}
