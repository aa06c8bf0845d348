// Every opcode's tacts against the two tables, with conditional returns and
// calls run both taken and not taken.
#include <gtest/gtest.h>

#include <sstream>

#include "i8080/intel8080_tacts.h"
#include "tests/i8080_test_bus.h"

namespace {

// Rows by high nibble of the opcode, columns by low nibble.
const char* const DefaultRows[16] = {
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 16 5 5 5 7 4 4 10 16 5 5 5 7 4",
    "4 10 13 5 10 10 10 4 4 10 13 5 5 5 7 4",
    "4 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "7 7 7 7 7 7 4 7 5 5 5 5 5 5 7 5",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 7 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "5 11 10 10 11 11 7 11 5 10 10 10 11 17 7 11",
    "5 11 10 10 11 11 7 11 5 10 10 10 11 17 7 11",
    "5 11 10 18 11 11 7 11 5 5 10 4 11 17 7 11",
    "5 10 10 4 11 11 7 11 5 5 10 4 11 17 7 11",
};

// The same layout as DefaultRows, for the Vector-06C tables.
const char* const VectorRows[16] = {
    "4 12 8 8 8 8 8 4 4 12 8 8 8 8 8 4",
    "4 12 8 8 8 8 8 4 4 12 8 8 8 8 8 4",
    "4 12 20 8 8 8 8 4 4 12 20 8 8 8 8 4",
    "4 12 16 8 12 12 12 4 4 12 16 8 8 8 8 4",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "4 4 4 4 4 4 8 4 4 4 4 4 4 4 8 4",
    "8 12 12 12 16 16 8 16 8 12 12 12 24 24 8 16",
    "8 12 12 12 24 16 8 16 8 12 12 12 24 24 8 16",
    "8 12 12 24 24 16 8 16 8 8 12 4 24 24 8 16",
    "8 12 12 4 24 16 8 16 8 8 12 4 24 24 8 16",
};

// Base tacts of each opcode, indexed as row * 16 + column. For conditional returns and calls this
// is the not-taken figure.
struct TExpected {
  int Base[256];
};

// Reads 16 numbers from each row, so row 0xC, column 8 gives Base[0xC8] = 5.
TExpected Parse(const char* const rows[16]) {
  TExpected expected{};
  for (int row = 0; row < 16; ++row) {
    std::istringstream in(rows[row]);
    for (int column = 0; column < 16; ++column) in >> expected.Base[row * 16 + column];
  }
  return expected;
}

// The mask keeps bits 7-6 and 2-0. 0xC8 & 0xC7 is 0xC0, a return; 0xCC & 0xC7 is 0xC4, a call.
bool IsConditionalReturnOrCall(int opcode) { return (opcode & 0xC7) == 0xC0 || (opcode & 0xC7) == 0xC4; }

// Tacts of one opcode with every flag 0 or every flag 1; each condition is
// taken in exactly one of the two runs.
int32_t MeasureTacts(const TIntel8080Tacts* tables, uint8_t opcode, bool flags_set) {
  // Null tables keep the processor's default ones.
  TIntel8080TestBus bus;
  if (tables) bus.Cpu.SetTactTables(*tables);
  // Operand bytes 00 02 send a taken jump or call to 0x0200, away from the code. SP and HL give
  // stack and memory accesses ordinary addresses.
  bus.Poke(0x0100, {opcode, 0x00, 0x02});
  bus.Cpu.PC = 0x0100;
  bus.Cpu.SP = 0x8000;
  bus.Cpu.SetHL(0x0300);
  bus.Cpu.SetF(flags_set ? 0xFF : 0x00);
  // Returns the tacts of the single instruction at 0x0100.
  return bus.Step();
}

// return_extra and call_extra are what a taken conditional return or call adds to its base.
void CheckTable(const TIntel8080Tacts* tables, const TExpected& expected, int return_extra, int call_extra) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    int32_t with_clear = MeasureTacts(tables, uint8_t(opcode), false);
    int32_t with_set = MeasureTacts(tables, uint8_t(opcode), true);
    if (IsConditionalReturnOrCall(opcode)) {
      // NZ, NC, PO and P hold with clear flags; Z, C, PE and M with set ones.
      bool taken_when_clear = (opcode & 0x08) == 0;
      // Bit 2 set marks a call (the 0xC4 pattern); clear marks a return.
      int extra = opcode & 0x04 ? call_extra : return_extra;
      EXPECT_EQ(taken_when_clear ? with_clear : with_set, expected.Base[opcode] + extra) << "taken " << std::hex << opcode;
      EXPECT_EQ(taken_when_clear ? with_set : with_clear, expected.Base[opcode]) << "not taken " << std::hex << opcode;
    } else {
      // Every other opcode, conditional jumps included, must take the same tacts whatever the
      // flags.
      EXPECT_EQ(with_clear, expected.Base[opcode]) << std::hex << opcode;
      EXPECT_EQ(with_set, expected.Base[opcode]) << std::hex << opcode;
    }
  }
}

}  // namespace

TEST(Intel8080Tacts, DefaultTable) {
  // A taken return adds 11 and a taken call 6. RZ 0xC8 has base 5, so it takes 16 when taken; CZ
  // 0xCC has base 11, so 17.
  CheckTable(nullptr, Parse(DefaultRows), 11, 6);
  // The totals as machines see them.
  EXPECT_EQ(MeasureTacts(nullptr, 0xC8, true), 16) << "RZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xC8, false), 5) << "RZ not taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCC, true), 17) << "CZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCC, false), 11) << "CZ not taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCA, true), 10) << "JZ taken";
  EXPECT_EQ(MeasureTacts(nullptr, 0xCA, false), 10) << "JZ not taken";
}

// Here a taken return and a taken call each add 8. RZ goes from 8 to 16 and CZ from 24 to 32.
TEST(Intel8080Tacts, Vector06cTable) { CheckTable(&Intel8080Vector06cTacts, Parse(VectorRows), 8, 8); }
