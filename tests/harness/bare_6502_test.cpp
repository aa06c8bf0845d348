// The bare 6502 harness and its command line: address forms, untrusted
// program files, and the three ways a run stops.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cpu/mos6502/mos6502.h"
#include "framework/errors.h"
#include "harness/bare_6502.h"
#include "tests/support/test_paths.h"

TEST(Bare6502, AddressForms) {
  struct Case {
    const char* text;
    int value;  // -1: refused
  } cases[] = {
      {"0400h", 0x0400}, {"0400H", 0x0400}, {"$0400", 0x0400}, {"0x0400", 0x0400}, {"0X3469", 0x3469},
      {"c000", 0xC000},  {"FFFFh", 0xFFFF}, {"0", 0},          {"10000h", -1},     {"$", -1},
      {"h", -1},         {"0x", -1},        {"04g0", -1},      {"", -1},           {"-1", -1},
      {"$0400h", -1},    {"123456789", -1},
  };
  // Accepted forms are a trailing h or H, a leading $ or 0x/0X, or bare hex digits. Refused are
  // values above FFFF, a prefix or suffix with no digits, non-hex characters, a sign, prefix and
  // suffix together, and overlong text.
  for (const Case& c : cases) {
    std::optional<uint16_t> parsed = ParseBareAddress(c.text);
    EXPECT_EQ(parsed ? int{*parsed} : -1, c.value) << '"' << c.text << '"';
  }
}

TEST(Bare6502, StopsOnSelfJumpUntilAndLimit) {
  // 0200: INX; BNE 0200; JMP 0206; 0206: JMP 0206 (a jump to itself)
  TBare6502 machine;
  machine.Load({0xE8, 0xD0, 0xFD, 0x4C, 0x06, 0x02, 0x4C, 0x06, 0x02}, 0x0200);

  // With X starting at zero, the 256th INX wraps it back to zero. That gives 256 INX at 2 tacts,
  // 255 taken branches at 3 and one fall-through at 2: 512 + 765 + 2 = 1279 tacts to reach 0203.
  machine.Processor->PC = 0x0200;
  TBare6502::TResult result = machine.Run(0x0203, UINT64_MAX);
  EXPECT_EQ(result.Reason, TBare6502::TStop::Until);
  EXPECT_EQ(result.PC, 0x0203);
  EXPECT_EQ(result.Tacts, 256u * 2 + 255u * 3 + 2u) << "256 INX, 255 taken branches, one not taken";

  // With no until address, the run continues from 0203 through JMP 0206 and stops at the JMP that
  // targets its own address.
  result = machine.Run(std::nullopt, UINT64_MAX);
  EXPECT_EQ(result.Reason, TBare6502::TStop::SelfJump);
  EXPECT_EQ(result.PC, 0x0206);

  machine.Processor->PC = 0x0200;
  result = machine.Run(std::nullopt, result.Tacts + 100);
  EXPECT_EQ(result.Reason, TBare6502::TStop::TactLimit);
}

TEST(Bare6502, RefusesAProgramPastTheTopOfMemory) {
  TBare6502 machine;
  // 0x100 bytes at FF00 end exactly at FFFF; one more byte would need address 10000h.
  EXPECT_THROW(machine.Load(std::vector<uint8_t>(0x101), 0xFF00), EEmulatorError);
  EXPECT_NO_THROW(machine.Load(std::vector<uint8_t>(0x100, 0xEA), 0xFF00));
  EXPECT_EQ(machine.Read(0xFFFF), 0xEA);
}

TEST(Bare6502, CommandLineReportsErrors) {
  std::string folder = testing::TempDir();
  std::string big = folder + "/bare6502_big.bin";
  // One byte more than 64 KiB.
  std::ofstream(big, std::ios::binary) << std::string(0x10001, '\xEA');
  std::string loop = folder + "/bare6502_loop.bin";
  // 0200: BEQ 0200 (Z is set from the start); 0202: INX; JMP 0202
  std::ofstream(loop, std::ios::binary) << std::string("\xF0\xFE\xE8\x4C\x02\x02", 6);

  // In the first case, BEQ at 0200 branches to itself at once, so the run ends after one 3-tact
  // taken branch. From 0202 the INX and JMP loop never ends, and only the limit of 50 stops it.
  struct Case {
    std::string args;
    int status;
    const char* text;
  } cases[] = {
      {"--bare6502 " + loop + " --load 0200h --start 0200h", 0, "Stopped at 0200h (jump to itself) after 3 tacts"},
      {"--bare6502 " + loop + " --load 0200h --start 0202h --limit 50", 1, "(tact limit reached)"},
      {"--bare6502 " + big + " --load 0 --start 0", 3, "does not fit in 64 KiB"},
      {"--bare6502 " + folder + "/no_such_file.bin --load 0 --start 0", 3, "no_such_file.bin"},
      {"--bare6502 " + loop + " --load 10000h --start 0", 2, "\"10000h\" is not an address"},
      {"--bare6502 " + loop + " --start 0", 2, "usage:"},
      {"--bare6502 " + loop + " --load 0 --start 0 --limit -5", 2, "not a positive tact count"},
  };
  for (const Case& c : cases) {
    // Runs the built program with each argument list, with stderr merged into the output. Exit
    // status 0 means a self-jump, 1 the tact limit, 2 bad arguments, and 3 a program file that is
    // missing or too big.
    FILE* pipe = popen((VarnixRunPath() + " " + c.args + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << "\n" << output;
    EXPECT_NE(output.find(c.text), std::string::npos) << c.args << "\n" << output;
  }
  std::filesystem::remove(big);
  std::filesystem::remove(loop);
}
