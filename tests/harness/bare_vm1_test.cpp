// The bare K1801VM1 console machine and its command line: octal addresses,
// the transmitter and its interrupt, bus errors, and the ways a run stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/errors.h"
#include "harness/bare_vm1.h"
#include "tests/support/test_paths.h"

namespace {

// Words at 01000; vector 064 leads to a HALT at 02000 with PSW 0340.
struct TConsoleRig {
  // The machine the constructor fills; the tests read its RAM, registers and Console text through
  // it after a run.
  TBareVM1 Machine;
  // Each program word goes in as two bytes, low byte first, so 012737 becomes the bytes 0337 and
  // 025 at 01000 and 01001.
  explicit TConsoleRig(std::initializer_list<uint16_t> program, uint16_t psw = 0) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : program) {
      bytes.push_back(static_cast<uint8_t>(w));
      bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    Machine.Load(bytes, 01000);
    // These are bytes, not words: 0 and 04 make the word 02000 (04 is the high byte), and 0340
    // with 0 makes the PSW word.
    Machine.Load({0, 04, 0340, 0}, 064);
    // Two zero words, each a HALT, stop the run as soon as anything comes through vector 064.
    Machine.Load({0, 0, 0, 0}, 02000);
    Machine.Processor->SetPSW(psw);
    // The stack starts at 0700, below the program, and grows down, so a pushed PC and PSW never
    // overwrite the code at 01000.
    Machine.Processor->SetSP(0700);
    Machine.Processor->SetPC(01000);
  }
  // Runs from the state the constructor set up, with a budget of 100000 tacts unless the test
  // gives another.
  TBareVM1::TResult Run(uint64_t tacts = 100000) { return Machine.Run(0, tacts); }
  // After an interrupt or trap, the word at SP is the pushed PC, which tells where the interrupt
  // was taken.
  uint16_t StackTop() { return Machine.ReadWord(Machine.Processor->GetSP()); }
};

}  // namespace

TEST(BareVM1, OctalAddresses) {
  struct Case {
    const char* text;
    int value;  // -1: refused
  } cases[] = {{"0", 0},       {"0200", 0200}, {"0177777", 0177777}, {"00", 0},  {"0200000", -1}, {"200", -1},
               {"0208", -1},   {"", -1},       {"0x200", -1},        {"-0", -1}, {"01777770", -1}};
  // An accepted string needs a leading 0, only the digits 0-7 and a value up to 0177777. "200"
  // lacks the 0, "0208" has an 8, and "0200000" needs 17 bits.
  for (const Case& c : cases) {
    std::optional<uint16_t> parsed = ParseOctalAddress(c.text);
    // A refused string comes back empty and is compared as -1.
    EXPECT_EQ(parsed ? int{*parsed} : -1, c.value) << '"' << c.text << '"';
  }
}

// The RAM ends at 0160000. 0160 bytes from 0157620 end exactly there, but one byte more, or any
// byte at 0160000, is refused.
TEST(BareVM1, RefusesAProgramPastTheRam) {
  TBareVM1 machine;
  EXPECT_THROW(machine.Load(std::vector<uint8_t>(0161), 0157620), EEmulatorError);
  EXPECT_THROW(machine.Load({1}, 0160000), EEmulatorError);
  EXPECT_NO_THROW(machine.Load(std::vector<uint8_t>(0160), 0157620));
}

// Bit 0100 of 0177564 enables the transmitter interrupt. At PSW 0 it is taken at once, so the
// pushed PC is 01006, just past the three-word MOV.
TEST(BareVM1, TransmitterInterruptWhenEnabledBelowLevelFour) {
  // MOV #100,@#177564; BR .
  TConsoleRig rig({012737, 0100, 0177564, 000777});
  TBareVM1::TResult result = rig.Run();
  EXPECT_EQ(result.Reason, TBareVM1::TStop::Halt);
  EXPECT_EQ(result.PC, 02000);
  EXPECT_EQ(rig.StackTop(), 01006) << "taken right after the enabling write";
}

// At PSW 0340 the request waits. The MOV fills 01000-01005, the NOP 01006 and MTPS #0 01010-01013,
// so the interrupt lands with 01014 pushed.
TEST(BareVM1, TransmitterInterruptWaitsForTheLevelToFall) {
  // MOV #100,@#177564; NOP; MTPS #0; BR .   at PSW 0340
  TConsoleRig rig({012737, 0100, 0177564, 000240, 0106427, 0, 000777}, 0340);
  TBareVM1::TResult result = rig.Run();
  EXPECT_EQ(result.PC, 02000);
  EXPECT_EQ(rig.StackTop(), 01014) << "taken after MTPS #0";
}

// Writing 0101 to the buffer at 0177566 starts sending 'A' and clears ready bit 0200 until the
// byte has gone, TransmitTacts later.
TEST(BareVM1, TransmitterBusyForAByteThenInterrupts) {
  // MOV #101,@#177566; MOV #100,@#177564; loop: INC R3; BR loop
  TConsoleRig rig({012737, 0101, 0177566, 012737, 0100, 0177564, 005203, 000776});
  // Runs only one tact past the current count, enough to execute the first MOV, so the busy status
  // is read before the loop starts.
  rig.Machine.Processor->Execute(rig.Machine.Processor->LocalTacts + 1);
  EXPECT_EQ(rig.Machine.ReadWord(0177564) & 0200, 0) << "not ready while sending";
  TBareVM1::TResult result = rig.Run();
  EXPECT_EQ(result.PC, 02000);
  // The interrupt cannot come sooner than the byte takes to send.
  EXPECT_GE(result.Tacts, uint64_t{TBareVM1::TransmitTacts});
  EXPECT_GT(rig.Machine.Processor->R[3], 10) << "the loop ran while the byte went out";
  EXPECT_EQ(rig.Machine.Console, "A");
  // 0300 is ready (0200) together with interrupt enable (0100).
  EXPECT_EQ(rig.Machine.ReadWord(0177564), 0300) << "ready, interrupt enabled";
}

// The two MOVs fill 01000-01013 and WAIT sits at 01014, so the pushed 01016 is the HALT after it.
TEST(BareVM1, WaitEndsWithTheTransmitterOrStopsTheRun) {
  // MOV #101,@#177566; MOV #100,@#177564; WAIT; HALT
  TConsoleRig waits({012737, 0101, 0177566, 012737, 0100, 0177564, 000001, 0});
  TBareVM1::TResult result = waits.Run();
  EXPECT_EQ(result.PC, 02000);
  EXPECT_EQ(waits.StackTop(), 01016) << "the interrupt ended the WAIT";

  // With no interrupt enabled nothing ends the WAIT, so the run stops as Waiting with the PC just
  // past the WAIT.
  TConsoleRig forever({000001});
  result = forever.Run();
  EXPECT_EQ(result.Reason, TBareVM1::TStop::Waiting);
  EXPECT_EQ(result.PC, 01002);
}

// MTPS #340 holds the request back, and RESET clears the enable before MTPS #0 lowers the level.
// The run therefore reaches the HALT at 01020, the PC a halt reports.
TEST(BareVM1, ResetDisablesTheConsoleInterrupts) {
  // MTPS #340; MOV #100,@#177564; RESET; MTPS #0; HALT
  TConsoleRig rig({0106427, 0340, 012737, 0100, 0177564, 000005, 0106427, 0, 0});
  TBareVM1::TResult result = rig.Run();
  EXPECT_EQ(result.PC, 01020) << "no interrupt after RESET";
  EXPECT_EQ(rig.Machine.ReadWord(0177564) & 0100, 0);
}

// 0157776 is the last RAM word and 0177565 is the high byte of the transmitter status, so both
// answer. 0160000, 0177570, 0177776 and a byte write to 0177557 trap.
TEST(BareVM1, BusErrorsTrapTo04) {
  struct Case {
    const char* name;
    uint16_t opcode, address;
    bool traps;
  } cases[] = {
      {"read 0160000", 013700, 0160000, true},   {"write 0177570", 010037, 0177570, true},
      {"read 0177776", 013700, 0177776, true},   {"read 0157776", 013700, 0157776, false},
      {"byte read 0177565", 0113700, 0177565, false}, {"byte write 0177557", 0110037, 0177557, true},
  };
  for (const Case& c : cases) {
    // A two-word instruction and then a HALT, so a run without a trap halts at 01004.
    TConsoleRig rig({c.opcode, c.address, 0});
    rig.Machine.Load({0, 03, 0340, 0}, 04);  // vector 04: 01400 with a HALT
    TBareVM1::TResult result = rig.Run();
    EXPECT_EQ(result.PC, c.traps ? 01400 : 01004) << c.name;
  }
}

TEST(BareVM1, CommandLineRunsAndReportsErrors) {
  std::string folder = UniqueTempDir("barevm1");
  std::string hello = folder + "hello.bin";
  {
    // 01000: MOV #1100,R1; TSTB @#177564; BPL .-4; MOVB (R1)+,@#177566; BNE 01004; HALT; "OK"
    std::vector<uint16_t> words = {012701, 01100, 0105737, 0177564, 0100375, 0112137, 0177566, 001372, 0};
    // The text starts 0100 bytes into the image, at 01100 where R1 points, after the code.
    std::string bytes(0100, '\0');
    for (size_t i = 0; i < words.size(); ++i) {
      bytes[2 * i] = static_cast<char>(words[i]);
      bytes[2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    bytes += "OK";
    // The appended zero byte is sent too. Its MOVB sets Z, so BNE falls through to the HALT at
    // 01020, which is the 01020 in the expected output.
    std::ofstream(hello, std::ios::binary) << bytes << '\0';
  }
  std::string big = folder + "big.bin";
  // One byte more than the 0160000 bytes of RAM that fit from address 0.
  std::ofstream(big, std::ios::binary) << std::string(0160001, '\0');

  // Exit status 1 is a stop, 2 a bad argument and 3 a file that cannot be loaded. The first text
  // is built with length 34 so that its embedded zero byte is kept.
  struct Case {
    std::string args;
    int status;
    std::string text;
  } cases[] = {
      {"--barevm1 " + hello + " --load 01000 --start 01000", 1, std::string("OK\0\nStopped at 01020 (HALT) after ", 34)},
      {"--barevm1 " + hello + " --load 01000 --start 01004 --max-tacts 100", 1, "(tact limit reached) after 1"},
      {"--barevm1 " + big + " --load 0 --start 0", 3, "does not fit"},
      {"--barevm1 " + folder + "none.bin --load 0 --start 0", 3, "none.bin"},
      {"--barevm1 " + hello + " --load 200 --start 0", 2, "\"200\" is not an octal address"},
      {"--barevm1 " + hello + " --load 0 --start 0 --passes 0", 2, "not a positive pass count"},
      {"--barevm1 " + hello + " --start 0", 2, "usage:"},
  };
  for (const Case& c : cases) {
    // Stderr is merged so that error messages appear in the same output.
    std::string command = VarnixRunPath() + " " + c.args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    // WEXITSTATUS takes the program's exit code out of the status that pclose returns.
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << "\n" << output;
    EXPECT_NE(output.find(c.text), std::string::npos) << c.args << "\n" << output;
  }
  std::filesystem::remove_all(folder);
}

// Each pass prints its line, so three passes must print three in a row, then stop with status 0.
TEST(BareVM1, CommandLineRuns791401ThreePassesSlow) {
  std::string command = VarnixRunPath() + " --barevm1 " + TestDataFile("cpu/pdp11/791401") +
                        " --load 0 --start 0200 --passes 3";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
  std::string pass = "\r\n\016k prohod";
  EXPECT_EQ(output.substr(0, 3 * pass.size()), pass + pass + pass);
  EXPECT_NE(output.find("\nStopped at "), std::string::npos);
  EXPECT_NE(output.find("(passes done)"), std::string::npos) << output;
}
