// Instruction behaviour of the 8080 that the exercisers do not pin down:
// interrupt entry, HLT, default hooks, stack routing and the flag byte.
#include <gtest/gtest.h>

#include "tests/cpu/i8080/i8080_test_bus.h"

// Reset must clear PC, SP, A and the interrupt flag, whatever values they held before.
TEST(Intel8080, ResetStateAndPackedFlags) {
  TIntel8080TestBus bus;
  bus.Cpu.A = 0x12;
  bus.Cpu.PC = 0x1234;
  bus.Cpu.InterruptFlag = true;
  bus.Cpu.Reset();
  EXPECT_EQ(bus.Cpu.PC, 0);
  EXPECT_EQ(bus.Cpu.SP, 0);
  EXPECT_EQ(bus.Cpu.A, 0);
  EXPECT_FALSE(bus.Cpu.InterruptFlag);
  bus.Poke(0x0000, {0xF5});  // PUSH PSW
  bus.Cpu.SP = 0x4000;
  bus.Step();
  // Right after reset, PUSH PSW stores A=00h as the high byte and flags 02h as the low byte, bit 1
  // being set even with every flag clear.
  EXPECT_EQ(bus.PeekWord(0x3FFE), 0x0002);

  // POP PSW of FFh, PUSH PSW: the chip reads bits 3 and 5 as 0, bit 1 as 1.
  bus.Poke(0x3FFE, {0xFF, 0x5A});
  // SP is back at 3FFEh after the first push, so POP PSW reads F=FFh and A=5Ah from the bytes just
  // poked, and PUSH PSW writes them back.
  bus.Poke(0x0001, {0xF1, 0xF5});
  bus.Step();
  EXPECT_EQ(bus.Cpu.A, 0x5A);
  // All five flags come from FFh, so each one is 1 and the sum is 5.
  EXPECT_EQ(bus.Cpu.CY + bus.Cpu.P + bus.Cpu.AC + bus.Cpu.Z + bus.Cpu.S, 5);
  bus.Step();
  // FFh with bits 3 and 5 cleared and bit 1 kept is D7h, so the pushed word is 5AD7h.
  EXPECT_EQ(bus.PeekWord(0x3FFE), 0x5AD7);
}

// One instruction with its operand bytes, the inputs A, B and F, and the expected A, B and F after
// one step.
struct TFlagCase {
  const char* Name;
  std::initializer_list<uint8_t> Code;
  uint8_t A, B, FlagsIn;
  uint8_t ExpectedA, ExpectedB, ExpectedF;  // F: S Z 0 AC 0 P 1 CY
};

// The auxiliary carry as the chip computes it: subtraction and compare give
// the inverted borrow out of bit 3, DCR sets it unless the nibble wrapped to F,
// ANA/ANI take bit 3 of (A OR operand), DAA the carry out of its correction.
TEST(Intel8080, FlagsOfArithmeticAndLogic) {
  // As an example, "SUB B borrow from bit 3" computes 10h-01h=0Fh. The low nibble borrows, so AC
  // is clear, and 0Fh has four set bits, so P is set. F is therefore P plus the fixed bit 1, which
  // is 06h.
  const TFlagCase cases[] = {
      {"SUB B borrow from bit 3", {0x90}, 0x10, 0x01, 0x02, 0x0F, 0x01, 0x06},
      {"SUB B no borrow", {0x90}, 0x15, 0x01, 0x02, 0x14, 0x01, 0x16},
      {"SBB B with carry", {0x98}, 0x10, 0x00, 0x03, 0x0F, 0x00, 0x06},
      {"SBB B to FF", {0x98}, 0x00, 0x00, 0x03, 0xFF, 0x00, 0x87},
      {"CMP B 05-04", {0xB8}, 0x05, 0x04, 0x02, 0x05, 0x04, 0x12},
      {"CMP B 04-05", {0xB8}, 0x04, 0x05, 0x02, 0x04, 0x05, 0x87},
      {"SUB A", {0x97}, 0x3C, 0x00, 0x02, 0x00, 0x00, 0x56},
      {"CMP A", {0xBF}, 0x3C, 0x00, 0x02, 0x3C, 0x00, 0x56},
      {"XRA A", {0xAF}, 0x3C, 0x00, 0x13, 0x00, 0x00, 0x46},
      {"ANA B bit 3 from A", {0xA0}, 0x08, 0x10, 0x03, 0x00, 0x10, 0x56},
      {"ANA B no bit 3", {0xA0}, 0xF0, 0x07, 0x13, 0x00, 0x07, 0x46},
      {"ANI 0F", {0xE6, 0x0F}, 0xFF, 0x00, 0x02, 0x0F, 0x00, 0x16},
      {"SUI 01", {0xD6, 0x01}, 0x00, 0x00, 0x02, 0xFF, 0x00, 0x87},
      {"SBI 00 with carry", {0xDE, 0x00}, 0x01, 0x00, 0x03, 0x00, 0x00, 0x56},
      {"CPI 40", {0xFE, 0x40}, 0x40, 0x00, 0x03, 0x40, 0x00, 0x56},
      {"DCR B 10", {0x05}, 0x00, 0x10, 0x02, 0x00, 0x0F, 0x06},
      {"DCR B 01", {0x05}, 0x00, 0x01, 0x03, 0x00, 0x00, 0x57},
      {"INR B 0F", {0x04}, 0x00, 0x0F, 0x02, 0x00, 0x10, 0x12},
      {"DAA after 99+01", {0x27}, 0x9A, 0x00, 0x02, 0x00, 0x00, 0x57},
      {"DAA low correction without carry", {0x27}, 0x03, 0x00, 0x12, 0x09, 0x00, 0x06},
      {"ADD B half carry", {0x80}, 0x0F, 0x01, 0x02, 0x10, 0x01, 0x12},
      {"ADC B with carry", {0x88}, 0xFF, 0x00, 0x03, 0x00, 0x00, 0x57},
      {"ORA B", {0xB0}, 0x0F, 0xF0, 0x13, 0xFF, 0xF0, 0x86},
  };
  for (const auto& c : cases) {
    TIntel8080TestBus bus;
    // The code goes at 0000h because a fresh bus has reset PC to zero.
    bus.Poke(0x0000, c.Code);
    bus.Cpu.A = c.A;
    bus.Cpu.B = c.B;
    bus.Cpu.SetF(c.FlagsIn);
    bus.Step();
    EXPECT_EQ(bus.Cpu.A, c.ExpectedA) << c.Name;
    EXPECT_EQ(bus.Cpu.B, c.ExpectedB) << c.Name;
    EXPECT_EQ(bus.Cpu.GetF(), c.ExpectedF) << c.Name;
  }
}

// With interrupts disabled, Interrupt changes nothing: no push, no jump and no tacts.
TEST(Intel8080, InterruptAndCallAddress) {
  TIntel8080TestBus bus;
  bus.Cpu.PC = 0x1234;
  bus.Cpu.SP = 0x4000;
  bus.Cpu.Interrupt();
  EXPECT_EQ(bus.Cpu.PC, 0x1234) << "interrupts disabled";
  EXPECT_EQ(bus.Cpu.SP, 0x4000);
  EXPECT_EQ(bus.Cpu.LocalTacts, 0);

  bus.Cpu.InterruptFlag = true;
  bus.Cpu.Interrupt();
  // An accepted interrupt pushes PC and jumps to 0038h, costing 11 tacts.
  EXPECT_EQ(bus.Cpu.PC, 0x0038);
  EXPECT_EQ(bus.PeekWord(0x3FFE), 0x1234);
  EXPECT_EQ(bus.Cpu.LocalTacts, 11);
  EXPECT_TRUE(bus.Cpu.InterruptFlag) << "accepting an interrupt keeps INTE";

  bus.Cpu.InterruptFlag = false;
  // CallAddress does not depend on the interrupt flag. It pushes the current PC 0038h below the
  // earlier push and costs 17 tacts.
  bus.Cpu.CallAddress(0xF800);
  EXPECT_EQ(bus.Cpu.PC, 0xF800);
  EXPECT_EQ(bus.PeekWord(0x3FFC), 0x0038);
  EXPECT_EQ(bus.Cpu.LocalTacts, 11 + 17);
}

TEST(Intel8080, HaltWaitsToTheEndOfTheSlice) {
  TIntel8080TestBus bus;
  bus.Poke(0x0000, {0x76, 0x3C});  // HLT; INR A
  bus.Cpu.Execute(102);
  // The HLT leaves PC at 0001h, and the halted processor advances in steps of 4 until it reaches
  // the slice end 102: 4, 8, ..., 104.
  EXPECT_EQ(bus.Cpu.LocalTacts, 104) << "steps of 4 from the HLT's own 4 tacts";
  EXPECT_EQ(bus.Cpu.PC, 0x0001);
  EXPECT_EQ(bus.Cpu.A, 0);
  // The next slice resumes at 0001h and runs the INR A.
  bus.Cpu.Execute(105);
  EXPECT_EQ(bus.Cpu.A, 1) << "the next slice continues after the HLT";
}

struct TInterruptHookCounter {
  void Enabled() { ++Enables; }
  void Disabled() { ++Disables; }
  int Enables = 0, Disables = 0;
};

TEST(Intel8080, DefaultPortsAndInterruptHooks) {
  TIntel8080TestBus bus;
  TInterruptHookCounter counter;
  bus.Cpu.OnEnableInterrupts.Bind<&TInterruptHookCounter::Enabled>(&counter);
  bus.Cpu.OnDisableInterrupts.Bind<&TInterruptHookCounter::Disabled>(&counter);
  bus.Poke(0x1212, {0x5C});
  // The default port hooks use memory. IN 12 reads address 1212h, which was poked with 5Ch, and
  // OUT 34 writes A to 3434h.
  bus.Poke(0x0000, {0xDB, 0x12, 0xD3, 0x34, 0xFB, 0xF3});  // IN 12; OUT 34; EI; DI
  bus.Step();
  EXPECT_EQ(bus.Cpu.A, 0x5C) << "IN reads the port number on both address halves";
  bus.Step();
  EXPECT_EQ(bus.Memory[0x3434], 0x5C);
  bus.Step();
  EXPECT_TRUE(bus.Cpu.InterruptFlag);
  // EI and DI each call their bound hook exactly once.
  EXPECT_EQ(counter.Enables, 1);
  bus.Step();
  EXPECT_FALSE(bus.Cpu.InterruptFlag);
  EXPECT_EQ(counter.Disables, 1);

  // This processor has no hooks bound at all.
  TIntel8080 bare(nullptr, "Processor");
  bare.Reset();
  bare.Execute(40);
  // Every read returns zero, which is a 4-tact NOP, so 40 tacts advance PC to 10.
  EXPECT_EQ(bare.PC, 10) << "an unassigned read hook yields NOPs";
}

TEST(Intel8080, CallPushesBeforeReadingItsTarget) {
  TIntel8080TestBus bus;
  bus.Poke(0x0100, {0xCD, 0x00, 0x20});
  bus.Cpu.PC = 0x0100;
  // The return address 0103h goes to 0101h and 0102h, overwriting the target bytes 00h 20h with
  // 03h 01h. The target then read is 0103h, which proves the push happened first.
  bus.Cpu.SP = 0x0103;  // the return address lands on the operand
  bus.Step();
  EXPECT_EQ(bus.Cpu.PC, 0x0103);
  EXPECT_EQ(bus.Cpu.SP, 0x0101);
}

// Records which accesses the processor flags as stack accesses.
struct TStackProbe : TIntel8080TestBus {
  // These bindings replace the ones made by the base constructor, so every access passes through
  // the probe.
  TStackProbe() {
    Cpu.OnReadByte.Bind<&TStackProbe::ProbeRead>(this);
    Cpu.OnWriteByte.Bind<&TStackProbe::ProbeWrite>(this);
  }
  uint8_t ProbeRead(uint16_t address) {
    // An address is recorded only while StackFlag is set during that very access.
    if (Cpu.StackFlag) StackReads.push_back(address);
    return Memory[address];
  }
  void ProbeWrite(uint16_t address, uint8_t value) {
    if (Cpu.StackFlag) StackWrites.push_back(address);
    Memory[address] = value;
  }
  std::vector<uint16_t> StackReads, StackWrites;
};

TEST(Intel8080, StackFlagMarksOnlyStackAccesses) {
  TStackProbe probe;
  // PUSH B; XTHL; POP D; MOV A,M; SHLD 5000
  probe.Poke(0x0000, {0xC5, 0xE3, 0xD1, 0x7E, 0x22, 0x00, 0x50});
  probe.Cpu.SP = 0x4000;
  probe.Cpu.SetBC(0x1122);
  probe.Cpu.SetHL(0x3344);
  // Five steps run the five instructions. PUSH B writes twice, XTHL reads twice and writes twice,
  // and POP D reads twice, while the MOV A,M read and the SHLD writes must not be recorded.
  for (int i = 0; i < 5; ++i) probe.Step();
  EXPECT_EQ(probe.StackWrites, (std::vector<uint16_t>{0x3FFE, 0x3FFF, 0x3FFE, 0x3FFF}));
  EXPECT_EQ(probe.StackReads, (std::vector<uint16_t>{0x3FFE, 0x3FFF, 0x3FFE, 0x3FFF}));
  // XTHL swapped the pushed 1122h into HL, and POP D took the old HL 3344h off the stack.
  EXPECT_EQ(probe.Cpu.GetHL(), 0x1122);
  EXPECT_EQ(probe.Cpu.GetDE(), 0x3344);
  // The flag is clear again after the last stack access.
  EXPECT_FALSE(probe.Cpu.StackFlag);
}
