#include "machines/nes/nes_cycle_table.h"

// The NES timing charges the indexed absolute reads as 4 and one
// undocumented opcode as 3; everything else is the default.
static TMOS6502::TCycleTable MakeNesCycleTable() {
  TMOS6502::TCycleTable table = TMOS6502::DefaultCycleTable;
  for (int opcode : {0x1C, 0x1D, 0x3C, 0x3D, 0x5C, 0x5D, 0x7C, 0x7D, 0xBB, 0xDC, 0xDD, 0xFC, 0xFD}) table[opcode] = 4;
  table[0xE2] = 3;
  return table;
}

const TMOS6502::TCycleTable NesCycleTable = MakeNesCycleTable();
