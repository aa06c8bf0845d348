// The 6502 against two independent test programs: the functional test
// (every documented opcode and mode, decimal mode included) and nestest
// compared register by register with its reference trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "cpu/mos6502/mos6502.h"
#include "framework/text_util.h"
#include "harness/bare_6502.h"
#include "machines/nes/nes_cycle_table.h"
#include "tests/support/test_paths.h"

TEST(MOS6502Exerciser, FunctionalTestReachesSuccess) {
  std::vector<uint8_t> image = ReadTestData("cpu/6502/6502_functional_test.bin");
  ASSERT_EQ(image.size(), 0x10000u);
  TBare6502 machine;
  machine.Load(image, 0x0000);
  machine.Processor->PC = 0x0400;
  TBare6502::TResult result = machine.Run(std::nullopt, 200'000'000);
  EXPECT_EQ(result.Reason, TBare6502::TStop::SelfJump);
  // Any other address is a trap; 6502_functional_test.lst names the failing test.
  EXPECT_EQ(IntToHex(result.PC, 4), "3469");
  EXPECT_GT(result.Tacts, 90'000'000u);
}

TEST(MOS6502Exerciser, RunnerReportsFunctionalTestEnd) {
  std::string command = VarnixRunPath() + " --bare6502 " + TestDataFile("cpu/6502/6502_functional_test.bin") +
                        " --load 0000h --start 0x0400 --until '$3469' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Stopped at 3469h (stop address reached) after "), std::string::npos) << output;
}

namespace {

struct TTraceLine {
  uint16_t PC;
  unsigned A, X, Y, P, SP;
  bool Undocumented;  // the log marks those opcodes with "*" before the mnemonic
};

bool ParseTraceLine(const std::string& line, TTraceLine& out) {
  size_t registers = line.find(" A:");
  unsigned pc;
  if (line.size() < 16 || registers == std::string::npos || std::sscanf(line.c_str(), "%4x", &pc) != 1) return false;
  out.PC = static_cast<uint16_t>(pc);
  out.Undocumented = line[15] == '*';
  return std::sscanf(line.c_str() + registers, " A:%2x X:%2x Y:%2x P:%2x SP:%2x", &out.A, &out.X, &out.Y, &out.P,
                     &out.SP) == 5;
}

std::string Registers(unsigned pc, unsigned a, unsigned x, unsigned y, unsigned p, unsigned sp) {
  char text[64];
  std::snprintf(text, sizeof text, "PC:%04X A:%02X X:%02X Y:%02X P:%02X SP:%02X", pc, a, x, y, p, sp);
  return text;
}

}  // namespace

// The log's registers are those before each instruction. Its cycle and
// picture columns follow the console's real bus timing and are not compared.
// Bit 4 of P is not a flag of the chip: the log never shows it, while this
// processor keeps the value pulled by PLP and RTI (only a push can reveal it),
// so P is compared without it. The trace comes from the console's processor,
// which has no decimal adder (nestest checks that ADC with D set stays
// binary), so decimal mode is switched off. The run ends at the first undocumented opcode,
// which this processor executes as a one-byte no-operation.
TEST(MOS6502Exerciser, NestestMatchesTraceUpToUndocumentedOpcodes) {
  std::vector<uint8_t> cartridge = ReadTestData("cpu/6502/nestest/nestest.nes");
  std::vector<uint8_t> log_bytes = ReadTestData("cpu/6502/nestest/nestest.log");
  ASSERT_GE(cartridge.size(), 16u + 0x4000u);
  ASSERT_EQ(std::string(cartridge.begin(), cartridge.begin() + 4), "NES\x1A");
  ASSERT_EQ(cartridge[4], 1) << "one 16 KiB PRG bank, mirrored at C000h";

  TBare6502 machine;
  std::vector<uint8_t> prg(cartridge.begin() + 16, cartridge.begin() + 16 + 0x4000);
  machine.Load(prg, 0x8000);
  machine.Load(prg, 0xC000);
  machine.Processor->CycleTable = NesCycleTable;
  machine.Processor->DecimalMode = false;
  TMOS6502& cpu = *machine.Processor;
  cpu.PC = 0xC000;
  cpu.P = 0x24;
  cpu.S = 0xFD;

  std::istringstream log(std::string(log_bytes.begin(), log_bytes.end()));
  std::string line;
  int number = 0;
  TTraceLine expected{};
  while (std::getline(log, line)) {
    ++number;
    ASSERT_TRUE(ParseTraceLine(line, expected)) << "line " << number << ": " << line;
    if (expected.Undocumented) break;
    ASSERT_EQ(Registers(cpu.PC, cpu.A, cpu.X, cpu.Y, cpu.P & 0xEF, cpu.S),
              Registers(expected.PC, expected.A, expected.X, expected.Y, expected.P, expected.SP))
        << "line " << number << ": " << line;
    cpu.Step();
  }
  EXPECT_TRUE(expected.Undocumented);
  EXPECT_EQ(number, 5004) << "first undocumented opcode of the trace";
  EXPECT_EQ(IntToHex(cpu.PC, 4), "C6BD");
  // nestest keeps the number of the first failed documented test at 0002h.
  EXPECT_EQ(machine.Read(0x0002), 0);
}
