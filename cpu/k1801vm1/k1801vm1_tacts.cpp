// Instruction durations of the K1801VM1. The chip's microcode is timed in
// units of 0.3 tact: each class costs a base plus the source and destination
// mode units, and the sum becomes tacts by (units × 3) div 10 per instruction.
#include "cpu/k1801vm1/k1801vm1.h"

#include <algorithm>

namespace {

using TModeUnits = std::array<int32_t, 8>;

// Units by addressing mode 0..7.
constexpr TModeUnits SourceUnits = {0, 40, 40, 68, 40, 68, 68, 94};                // Sa
constexpr TModeUnits DestinationUnitsAfterRegister = {0, 68, 68, 108, 68, 108, 108, 134};  // Da, source mode 0
constexpr TModeUnits DestinationUnits = {0, 54, 54, 80, 54, 80, 80, 108};          // Da, source mode not 0
constexpr TModeUnits CompareUnitsAfterRegister = {0, 68, 68, 94, 68, 94, 94, 120};  // Dc, source mode 0
constexpr TModeUnits CompareUnits = {0, 40, 40, 68, 40, 68, 68, 94};               // Dc, source mode not 0
constexpr TModeUnits JumpUnits = {0, 68, 68, 94, 68, 94, 94, 120};                 // Dj
constexpr TModeUnits JumpSubroutineUnits = {0, 108, 108, 134, 108, 134, 134, 160};  // Ds

constexpr int32_t Tacts(int32_t units) { return units * 3 / 10; }

constexpr std::array<int32_t, 8> ModeRow(int32_t base, const TModeUnits& modes) {
  std::array<int32_t, 8> row{};
  for (int d = 0; d < 8; ++d) row[d] = Tacts(base + modes[d]);
  return row;
}

constexpr std::array<int32_t, 8> FixedRow(int32_t units) { return ModeRow(units, TModeUnits{}); }

constexpr TK1801VM1::TTactTable MakeTactTable() {
  TK1801VM1::TTactTable table{};
  for (int s = 0; s < 8; ++s) {
    table[TK1801VM1::RowMove + s] =
        ModeRow(40 + SourceUnits[s], s == 0 ? DestinationUnitsAfterRegister : DestinationUnits);
    table[TK1801VM1::RowCompare + s] = ModeRow(40 + SourceUnits[s], s == 0 ? CompareUnitsAfterRegister : CompareUnits);
  }
  table[TK1801VM1::RowSingle] = ModeRow(40, DestinationUnits);
  table[TK1801VM1::RowTest] = ModeRow(40, CompareUnits);
  table[TK1801VM1::RowXor] = ModeRow(40, CompareUnitsAfterRegister);
  table[TK1801VM1::RowJump] = ModeRow(0, JumpUnits);
  table[TK1801VM1::RowJumpSubroutine] = ModeRow(0, JumpSubroutineUnits);
  table[TK1801VM1::RowBranch] = FixedRow(54);
  table[TK1801VM1::RowSob] = FixedRow(68);
  table[TK1801VM1::RowReturnSubroutine] = FixedRow(108);
  table[TK1801VM1::RowFlags] = FixedRow(40);
  table[TK1801VM1::RowReturn] = FixedRow(134);
  table[TK1801VM1::RowTrap] = FixedRow(40);
  table[TK1801VM1::RowMark] = FixedRow(120);
  table[TK1801VM1::RowReserved] = FixedRow(480);
  table[TK1801VM1::RowReset] = FixedRow(3800);
  table[TK1801VM1::RowFree] = FixedRow(0);
  return table;
}

// Fills class-table entries first..last (opcode >> 6, octal as in the opcode list).
template <size_t Size>
constexpr void Fill(std::array<uint8_t, Size>& table, unsigned first, unsigned last, uint8_t row) {
  for (unsigned i = first; i <= last; ++i) table[i] = row;
}

// The double-operand classes: one row per source mode (bits 3-5 of opcode >> 6).
constexpr void FillDouble(std::array<uint8_t, 1024>& table, unsigned first, uint8_t row) {
  for (unsigned i = 0; i < 64; ++i) table[first + i] = static_cast<uint8_t>(row + (i >> 3));
}

constexpr std::array<uint8_t, 1024> MakeClassTable() {
  using T = TK1801VM1;
  std::array<uint8_t, 1024> table{};
  Fill(table, 0, 01777, T::RowReserved);
  table[0000] = T::Row0000;
  table[0001] = T::RowJump;
  table[0002] = T::Row0002;
  table[0003] = T::RowSingle;                      // SWAB
  Fill(table, 0004, 0037, T::RowBranch);           // BR ... BLE
  Fill(table, 0040, 0047, T::RowJumpSubroutine);   // JSR
  Fill(table, 0050, 0063, T::RowSingle);           // CLR ... ASL
  table[0057] = T::RowTest;                        // TST
  table[0064] = T::RowMark;
  table[0067] = T::RowSingle;                      // SXT
  FillDouble(table, 0100, T::RowMove);             // MOV
  FillDouble(table, 0200, T::RowCompare);          // CMP
  FillDouble(table, 0300, T::RowCompare);          // BIT
  FillDouble(table, 0400, T::RowMove);             // BIC
  FillDouble(table, 0500, T::RowMove);             // BIS
  FillDouble(table, 0600, T::RowMove);             // ADD
  Fill(table, 0700, 0737, T::RowFree);             // MUL, DIV, ASH, ASHC
  Fill(table, 0740, 0747, T::RowXor);
  Fill(table, 0770, 0777, T::RowSob);
  Fill(table, 01000, 01037, T::RowBranch);         // BPL ... BCS
  Fill(table, 01040, 01047, T::RowTrap);           // EMT, TRAP
  Fill(table, 01050, 01063, T::RowSingle);         // CLRB ... ASLB
  table[01057] = T::RowTest;                       // TSTB
  table[01064] = T::RowSingle;                     // MTPS
  table[01067] = T::RowSingle;                     // MFPS
  FillDouble(table, 01100, T::RowMove);            // MOVB
  FillDouble(table, 01200, T::RowCompare);         // CMPB
  FillDouble(table, 01300, T::RowCompare);         // BITB
  FillDouble(table, 01400, T::RowMove);            // BICB
  FillDouble(table, 01500, T::RowMove);            // BISB
  FillDouble(table, 01600, T::RowMove);            // SUB
  Fill(table, 01700, 01777, T::RowFree);           // 017xxxx
  return table;
}

constexpr std::array<uint8_t, 64> MakeClassTable0000() {
  using T = TK1801VM1;
  std::array<uint8_t, 64> table{};
  Fill(table, 0, 077, T::RowReserved);  // HALT and 000007-000077
  table[01] = T::RowFree;               // WAIT
  table[02] = T::RowReturn;             // RTI
  table[03] = T::RowTrap;               // BPT
  table[04] = T::RowTrap;               // IOT
  table[05] = T::RowReset;
  table[06] = T::RowReturn;             // RTT
  return table;
}

constexpr std::array<uint8_t, 64> MakeClassTable0002() {
  using T = TK1801VM1;
  std::array<uint8_t, 64> table{};
  Fill(table, 0, 07, T::RowReturnSubroutine);  // RTS
  Fill(table, 010, 037, T::RowReserved);       // 000210-000237
  Fill(table, 040, 077, T::RowFlags);          // CLx, SEx
  return table;
}

}  // namespace

const TK1801VM1::TTactTable TK1801VM1::DefaultTactTable = MakeTactTable();
const std::array<uint8_t, 1024> TK1801VM1::ClassTable = MakeClassTable();
const std::array<uint8_t, 64> TK1801VM1::ClassTable0000 = MakeClassTable0000();
const std::array<uint8_t, 64> TK1801VM1::ClassTable0002 = MakeClassTable0002();

void TK1801VM1::SetTactTable(const TTactTable& table) {
  TactTable = table;
  auto tacts = [&table](unsigned opcode) {
    uint8_t row = ClassTable[opcode >> 6];
    if (row >= RowCount) row = (row == Row0000 ? ClassTable0000 : ClassTable0002)[opcode & 077];
    return static_cast<uint16_t>(std::clamp(table[row][(opcode >> 3) & 7], 0, 65535));
  };
  for (unsigned i = 0; i < Durations.size(); ++i) Durations[i] = tacts(i << 3);
  for (unsigned i = 0; i < FirstDurations.size(); ++i) FirstDurations[i] = tacts(i);
}
