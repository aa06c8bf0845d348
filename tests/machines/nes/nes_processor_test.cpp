// The console's processor through the console's own bus: nestest opened as
// a cartridge and stepped one instruction at a time against its trace,
// cycle counts included, and the page-crossing costs the console pays.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cpu/mos6502/mos6502.h"
#include "framework/text_util.h"
#include "harness/bare_6502.h"
#include "machines/nes/nes_cycle_table.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {

struct TTrace {
  unsigned PC = 0, A = 0, X = 0, Y = 0, P = 0, SP = 0;
  long long Cycles = 0;
  bool Undocumented = false;
};

bool ParseTrace(const std::string& line, TTrace& trace) {
  if (line.size() < 16 || std::sscanf(line.c_str(), "%4X", &trace.PC) != 1) return false;
  trace.Undocumented = line[15] == '*';
  const size_t registers = line.find(" A:", 40);
  const size_t cycles = line.find("CYC:");
  if (registers == std::string::npos || cycles == std::string::npos) return false;
  return std::sscanf(line.c_str() + registers, " A:%2X X:%2X Y:%2X P:%2X SP:%2X", &trace.A, &trace.X, &trace.Y,
                     &trace.P, &trace.SP) == 5 &&
         std::sscanf(line.c_str() + cycles, "CYC:%lld", &trace.Cycles) == 1;
}

std::string State(const TTrace& t) {
  char text[96];
  std::snprintf(text, sizeof text, "PC:%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%lld", t.PC, t.A, t.X, t.Y, t.P,
                t.SP, t.Cycles);
  return text;
}

}  // namespace

// The trace starts at C000h with P = 24h and S = FDh, seven cycles after
// power-on. Bit 4 of P is not a flag of the chip (the trace never shows it).
TEST(NESProcessor, NestestThroughTheConsoleBusMatchesTheTraceWithCycles) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.Open(TestDataFile("cpu/6502/nestest/nestest.nes")));
  std::vector<uint8_t> log_bytes = ReadTestData("cpu/6502/nestest/nestest.log");
  TMOS6502& cpu = *bench.Machine->Processor();
  cpu.PC = 0xC000;
  cpu.P = 0x24;
  cpu.S = 0xFD;
  const int64_t start = cpu.TotalTacts() - 7;

  std::istringstream log(std::string(log_bytes.begin(), log_bytes.end()));
  std::string line;
  int number = 0;
  TTrace expected;
  while (std::getline(log, line)) {
    ++number;
    ASSERT_TRUE(ParseTrace(line, expected)) << "line " << number << ": " << line;
    if (expected.Undocumented) break;
    TTrace actual{cpu.PC, cpu.A, cpu.X, cpu.Y, unsigned(cpu.P & 0xEF), cpu.S, cpu.TotalTacts() - start, false};
    ASSERT_EQ(State(actual), State(expected)) << "line " << number << ": " << line;
    cpu.Step();
  }
  EXPECT_EQ(number, 5004) << "the first undocumented opcode is on line 5004";
  EXPECT_EQ(IntToHex(cpu.PC, 4), "C6BD");
  // nestest keeps the number of the first failed documented test at 0002h.
  EXPECT_EQ(bench.Machine->ReadBus(0x0002), 0);
}

// Indexed reads pay a tact when the index carries into the high byte, taken
// branches one more when they land in another page; stores and
// read-modify-write instructions cost their table entry whatever the address.
TEST(NESProcessor, PageCrossingCostsATactOnTheConsoleOnly) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t x, y;
    bool carry;
    int console, other;
  } cases[] = {
      {"LDA abs,X same page", {0xBD, 0x10, 0x20}, 0x20, 0, false, 4, 4},
      {"LDA abs,X crossing", {0xBD, 0xF0, 0x20}, 0x20, 0, false, 5, 4},
      {"ORA abs,X crossing", {0x1D, 0xF0, 0x20}, 0x20, 0, false, 5, 5},
      {"LDA abs,Y crossing", {0xB9, 0xFF, 0x20}, 0, 1, false, 5, 4},
      {"LDX abs,Y crossing", {0xBE, 0xFF, 0x20}, 0, 1, false, 5, 4},
      {"LDY abs,X crossing", {0xBC, 0xFF, 0x20}, 1, 0, false, 5, 4},
      {"LDA (zp),Y crossing", {0xB1, 0x40}, 0, 0x20, false, 6, 5},
      {"LDA (zp),Y same page", {0xB1, 0x40}, 0, 0x0F, false, 5, 5},
      {"STA abs,X crossing", {0x9D, 0xF0, 0x20}, 0x20, 0, false, 5, 5},
      {"INC abs,X crossing", {0xFE, 0xF0, 0x20}, 0x20, 0, false, 7, 7},
      {"BCC not taken", {0x90, 0x10}, 0, 0, true, 2, 2},
      {"BCC taken, same page", {0x90, 0x10}, 0, 0, false, 3, 3},
      {"BCC taken, back across a page", {0x90, 0x80}, 0, 0, false, 4, 3},
  };
  for (const TCase& c : cases) {
    for (bool console : {true, false}) {
      TBare6502 machine;
      machine.Load(c.code, 0x0200);
      machine.Load({0xF0, 0x20}, 0x0040);  // pointer 20F0h at 40h
      TMOS6502& cpu = *machine.Processor;
      if (console) cpu.CycleTable = NesCycleTable;
      cpu.PageCrossing = console;
      cpu.PC = 0x0200;
      cpu.X = c.x;
      cpu.Y = c.y;
      cpu.P = static_cast<uint8_t>(0x20 | (c.carry ? 1 : 0));
      EXPECT_EQ(cpu.Step(), console ? c.console : c.other) << c.name << (console ? " (console)" : " (default)");
    }
  }
}

// The console's 6502 has no decimal adder: with D set, ADC and SBC still
// add and subtract in binary (D itself is kept and can be read back).
TEST(NESProcessor, AdditionIsBinaryWhateverTheDecimalFlagSays) {
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  TNES& nes = *bench.Machine;
  const std::vector<uint8_t> code = {
      0xF8,              // SED
      0x18, 0xA9, 0x09,  // CLC; LDA #09
      0x69, 0x01,        // ADC #01: 0Ah (decimal would give 10h)
      0x85, 0x10,        // STA 10
      0x38, 0xA9, 0x10,  // SEC; LDA #10
      0xE9, 0x01,        // SBC #01: 0Fh (decimal would give 09h)
      0x85, 0x11,        // STA 11
      0x08, 0x68,        // PHP; PLA
      0x85, 0x12,        // STA 12
  };
  for (size_t i = 0; i < code.size(); ++i) nes.WriteBus(static_cast<uint16_t>(0x0300 + i), code[i]);
  TMOS6502& cpu = *nes.Processor();
  cpu.PC = 0x0300;
  while (cpu.PC < 0x0300 + code.size()) cpu.Step();
  EXPECT_EQ(IntToHex(nes.ReadBus(0x0010), 2), "0A");
  EXPECT_EQ(IntToHex(nes.ReadBus(0x0011), 2), "0F");
  EXPECT_NE(nes.ReadBus(0x0012) & 0x08, 0) << "D stays set";
}
