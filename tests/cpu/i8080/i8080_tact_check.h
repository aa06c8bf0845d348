#pragma once
// Checks a tact table opcode by opcode on a running processor, conditional
// returns and calls both taken and not taken.
#include <gtest/gtest.h>

#include <sstream>

#include "cpu/i8080/intel8080_tacts.h"
#include "tests/cpu/i8080/i8080_test_bus.h"

struct TExpected {
  int Base[256];
};

inline TExpected Parse(const char* const rows[16]) {
  TExpected expected{};
  for (int row = 0; row < 16; ++row) {
    std::istringstream in(rows[row]);
    for (int column = 0; column < 16; ++column) in >> expected.Base[row * 16 + column];
  }
  return expected;
}

inline bool IsConditionalReturnOrCall(int opcode) { return (opcode & 0xC7) == 0xC0 || (opcode & 0xC7) == 0xC4; }

// Tacts of one opcode with every flag 0 or every flag 1; each condition is
// taken in exactly one of the two runs.
inline int32_t MeasureTacts(const TIntel8080Tacts* tables, uint8_t opcode, bool flags_set) {
  TIntel8080TestBus bus;
  if (tables) bus.Cpu.SetTactTables(*tables);
  bus.Poke(0x0100, {opcode, 0x00, 0x02});
  bus.Cpu.PC = 0x0100;
  bus.Cpu.SP = 0x8000;
  bus.Cpu.SetHL(0x0300);
  bus.Cpu.SetF(flags_set ? 0xFF : 0x00);
  return bus.Step();
}

inline void CheckTable(const TIntel8080Tacts* tables, const TExpected& expected, int return_extra, int call_extra) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    int32_t with_clear = MeasureTacts(tables, uint8_t(opcode), false);
    int32_t with_set = MeasureTacts(tables, uint8_t(opcode), true);
    if (IsConditionalReturnOrCall(opcode)) {
      // NZ, NC, PO and P hold with clear flags; Z, C, PE and M with set ones.
      bool taken_when_clear = (opcode & 0x08) == 0;
      int extra = opcode & 0x04 ? call_extra : return_extra;
      EXPECT_EQ(taken_when_clear ? with_clear : with_set, expected.Base[opcode] + extra) << "taken " << std::hex << opcode;
      EXPECT_EQ(taken_when_clear ? with_set : with_clear, expected.Base[opcode]) << "not taken " << std::hex << opcode;
    } else {
      EXPECT_EQ(with_clear, expected.Base[opcode]) << std::hex << opcode;
      EXPECT_EQ(with_set, expected.Base[opcode]) << std::hex << opcode;
    }
  }
}

