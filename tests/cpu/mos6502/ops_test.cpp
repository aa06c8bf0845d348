// Single-instruction behaviour of the 6502 that the exercisers do not pin
// down: decimal arithmetic on this design's rules, interrupt entry, the
// zero-page and JMP indirect wrap, timing from the tact tables.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

#include "cpu/mos6502/mos6502.h"
#include "cpu/mos6502/mos6510.h"
#include "framework/machine.h"
#include "harness/bare_6502.h"
#include "machines/nes/nes_cycle_table.h"

namespace {

// Programs are loaded here and PC starts here. The RESET vector written by TRig also points here.
constexpr uint16_t Origin = 0x0200;

// A bare machine with a program at 0200h and the vectors NMI = 3000h,
// RESET = 0200h, IRQ/BRK = 4000h.
struct TRig {
  // Machine is declared before Cpu, so it is built first and Cpu can bind to its processor.
  TBare6502 Machine;
  TMOS6502& Cpu = *Machine.Processor;
  explicit TRig(std::initializer_list<uint8_t> program = {}) {
    Machine.Load(program, Origin);
    // Vectors are stored low byte first from FFFAh: 00 30 gives NMI = 3000h, 00 02 gives RESET =
    // 0200h, and 00 40 gives IRQ/BRK = 4000h.
    Machine.Load({0x00, 0x30, 0x00, 0x02, 0x00, 0x40}, 0xFFFA);
    Cpu.PC = Origin;
  }
  // Reads page 1 at S + depth, wrapped to eight bits. After three pushes from FFh, S is FCh, so
  // depth 1 reads 01FDh (the last byte pushed) and depth 3 reads 01FFh.
  uint8_t Stack(int depth) { return Machine.Read(static_cast<uint16_t>(0x100 + ((Cpu.S + depth) & 0xFF))); }
};

}  // namespace

// Each decimal row is traced as BCD. For example, 58 + 46 + carry 1 = 105, which leaves 05 with C
// set. 00 - 00 with the carry clear borrows, giving 99 with C clear.
TEST(MOS6502Decimal, AddAndSubtractTable) {
  struct Case {
    bool decimal, subtract;
    uint8_t a, m;
    bool carry;
    uint8_t result;
    uint8_t flags;  // NV-----ZC after; in decimal mode only C is computed
  } cases[] = {
      {true, false, 0x58, 0x46, true, 0x05, 0x01},
      {true, false, 0x99, 0x01, false, 0x00, 0x01},
      {true, false, 0x12, 0x34, false, 0x46, 0x00},
      {true, false, 0x09, 0x01, false, 0x10, 0x00},
      {true, false, 0x49, 0x50, true, 0x00, 0x01},
      {true, false, 0x79, 0x00, true, 0x80, 0x00},
      {true, false, 0x99, 0x99, true, 0x99, 0x01},
      {true, true, 0x10, 0x01, true, 0x09, 0x01},
      {true, true, 0x00, 0x01, true, 0x99, 0x00},
      {true, true, 0x46, 0x12, true, 0x34, 0x01},
      {true, true, 0x40, 0x13, true, 0x27, 0x01},
      {true, true, 0x32, 0x02, false, 0x29, 0x01},
      {true, true, 0x12, 0x21, true, 0x91, 0x00},
      {true, true, 0x00, 0x00, false, 0x99, 0x00},
      {false, false, 0x50, 0x50, false, 0xA0, 0xC0},
      {false, false, 0xFF, 0x01, false, 0x00, 0x03},
      {false, false, 0x7F, 0x00, true, 0x80, 0xC0},
      {false, true, 0x50, 0xB0, true, 0xA0, 0xC0},
      {false, true, 0x05, 0x05, true, 0x00, 0x03},
      {false, true, 0x00, 0x00, false, 0xFF, 0x80},
  };
  for (const Case& c : cases) {
    // Decimal results leave N, V and Z as they were: try both settings.
    for (uint8_t nvz : {uint8_t{0x00}, uint8_t{0xC2}}) {
      // E9h is SBC immediate and 69h is ADC immediate; each rig holds one two-byte instruction.
      TRig rig{static_cast<uint8_t>(c.subtract ? 0xE9 : 0x69), c.m};
      rig.Cpu.A = c.a;
      // Bit 5 is always set, D is bit 3 and C is bit 0. For example, a decimal case with carry and
      // nvz C2h starts with P = EBh.
      rig.Cpu.P = static_cast<uint8_t>(0x20 | nvz | (c.decimal ? 0x08 : 0) | (c.carry ? 1 : 0));
      rig.Cpu.Step();
      // In decimal mode the N, V and Z bits from the start are expected unchanged and are ORed
      // with the table's C. For example, 99 + 01 with nvz C2h expects C3h. Binary rows expect the
      // table's flags exactly, whatever nvz was.
      uint8_t expected_flags = c.decimal ? static_cast<uint8_t>(nvz | c.flags) : c.flags;
      EXPECT_EQ(rig.Cpu.A, c.result) << std::hex << int(c.a) << (c.subtract ? " - " : " + ") << int(c.m);
      // The mask C3h keeps N, V, Z and C only, so D and bit 5 are not compared.
      EXPECT_EQ(rig.Cpu.P & 0xC3, expected_flags) << std::hex << int(c.a) << (c.subtract ? " - " : " + ") << int(c.m)
                                                  << " with NVZ " << int(nvz);
    }
  }
}

// With DecimalMode off, SED still sets D, but ADC adds in binary: 09 + 01 gives 0Ah, not 10h. P
// ends as 28h, which is bit 5 plus D, with N, V, Z and C clear.
TEST(MOS6502Decimal, SwitchedOffForTheConsoleProcessor) {
  TRig rig{0xF8, 0x69, 0x01};  // SED; ADC #01
  rig.Cpu.DecimalMode = false;
  rig.Cpu.A = 0x09;
  rig.Cpu.P = 0x20;
  rig.Cpu.Step();
  rig.Cpu.Step();
  EXPECT_EQ(rig.Cpu.A, 0x0A);
  EXPECT_EQ(rig.Cpu.P, 0x28) << "D stays set, binary flags";
}

TEST(MOS6502Interrupts, EntryTable) {
  enum TEvent { Nmi, Irq, Brk };
  struct Case {
    const char* name;
    TEvent event;
    uint8_t p_before;
    bool taken;
    uint16_t pc_after;
    uint16_t pushed_pc;
    uint8_t pushed_p;
    uint8_t p_after;
  } cases[] = {
      {"NMI with I clear", Nmi, 0x20, true, 0x3000, 0x0200, 0x20, 0x20},
      {"NMI keeps I, clears D", Nmi, 0x2C, true, 0x3000, 0x0200, 0x2C, 0x24},
      {"NMI pushes B clear", Nmi, 0x30, true, 0x3000, 0x0200, 0x20, 0x30},
      {"IRQ sets I, clears D", Irq, 0x29, true, 0x4000, 0x0200, 0x29, 0x25},
      {"IRQ masked by I", Irq, 0x24, false, 0x0200, 0, 0, 0x24},
      {"BRK pushes PC+2 and B", Brk, 0x28, true, 0x4000, 0x0202, 0x38, 0x24},
  };
  for (const Case& c : cases) {
    // NMI and IRQ never execute the BRK. They push PC 0200h, and only the Brk case steps it.
    TRig rig{0x00, 0xEA};  // BRK and its padding byte
    rig.Cpu.P = c.p_before;
    int32_t tacts = 0;
    if (c.event == Nmi) rig.Cpu.NMI();
    if (c.event == Irq) rig.Cpu.IRQ();
    if (c.event == Brk) rig.Cpu.Step();
    // LocalTacts is read after the event; a masked IRQ must leave it at 0.
    tacts = rig.Cpu.LocalTacts;
    EXPECT_EQ(rig.Cpu.PC, c.pc_after) << c.name;
    EXPECT_EQ(rig.Cpu.P, c.p_after) << c.name;
    if (!c.taken) {
      EXPECT_EQ(tacts, 0) << c.name;
      // A masked IRQ pushes nothing, so S keeps the rig's starting FFh.
      EXPECT_EQ(rig.Cpu.S, 0xFF) << c.name;
      continue;
    }
    EXPECT_EQ(tacts, 7) << c.name;
    // Three pushes from FFh: PC high at 01FFh, PC low at 01FEh, then P at 01FDh. That is the order
    // Stack(3), Stack(2), Stack(1) reads.
    ASSERT_EQ(rig.Cpu.S, 0xFC) << c.name;
    EXPECT_EQ(rig.Stack(1), c.pushed_p) << c.name;
    // << binds tighter than |, so Stack(3) is shifted into the high byte before the OR.
    EXPECT_EQ(rig.Stack(2) | rig.Stack(3) << 8, c.pushed_pc) << c.name;
  }
}

TEST(MOS6502Interrupts, RtiReturnsAndIrqNestsInsideNmi) {
  TRig rig{0x00, 0xEA, 0xE8};  // BRK; padding; INX
  rig.Machine.Write(0x4000, 0x40);  // RTI
  rig.Cpu.P = 0x20;
  rig.Cpu.Step();  // BRK
  rig.Cpu.Step();  // RTI
  EXPECT_EQ(rig.Cpu.PC, 0x0202);
  EXPECT_EQ(rig.Cpu.S, 0xFF);
  EXPECT_EQ(rig.Cpu.P, 0x30) << "the pulled B stays, bit 5 set, I restored";

  // NMI leaves I clear, so the handler can take an IRQ at once.
  rig.Cpu.P = 0x20;
  // LocalTacts keeps counting from the first part: BRK 7 + RTI 6 = 13 so far.
  rig.Cpu.NMI();
  rig.Cpu.IRQ();
  EXPECT_EQ(rig.Cpu.PC, 0x4000);
  // Two entries push three bytes each from FFh: FFh - 6 = F9h.
  EXPECT_EQ(rig.Cpu.S, 0xF9);
  // 14 counts the NMI and IRQ entries at 7 each; 13 is the BRK and RTI from the first part.
  EXPECT_EQ(rig.Cpu.LocalTacts, 14 + 13);
}

TEST(MOS6502, ResetLoadsVectorAndClearsCounters) {
  TRig rig;
  rig.Cpu.A = rig.Cpu.X = rig.Cpu.Y = 0x55;
  // The 100 added tacts show that Reset clears the counters, not just that they start at zero.
  rig.Cpu.AddTacts(100);
  rig.Cpu.Reset();
  EXPECT_EQ(rig.Cpu.PC, 0x0200);
  // 22h is bit 5 plus Z.
  EXPECT_EQ(rig.Cpu.P, 0x22);
  EXPECT_EQ(rig.Cpu.S, 0xFF);
  EXPECT_EQ(rig.Cpu.A | rig.Cpu.X | rig.Cpu.Y, 0);
  EXPECT_EQ(rig.Cpu.TotalTacts(), 0);
}

// Programs of one or two instructions, each with its setup and its checks.
TEST(MOS6502, InstructionEdgeCases) {
  // steps counts the calls to Step, and pc and tacts are checked after the last one. setup and
  // check may be nullptr. Worked branches: D0 80 at 0200h jumps from 0202h back 128 to 0182h; D0
  // FD at 0201h jumps from 0203h back 3 to 0200h. JSR pushes 0202h and RTS resumes at 0203h, at 6
  // + 6 tacts.
  struct Case {
    const char* name;
    std::vector<uint8_t> program;
    std::function<void(TRig&)> setup;
    int steps;
    uint16_t pc;
    int32_t tacts;
    std::function<void(TRig&)> check;
  } cases[] = {
      {"undocumented 04h is one byte", {0x04, 0xE8}, nullptr, 2, 0x0202, 3 + 2,
       [](TRig& r) { EXPECT_EQ(r.Cpu.X, 1); }},
      {"JMP (10FFh) takes the high byte from 1000h", {0x6C, 0xFF, 0x10},
       [](TRig& r) { r.Machine.Load({0x34}, 0x10FF), r.Machine.Write(0x1000, 0x12), r.Machine.Write(0x1100, 0x56); },
       1, 0x1234, 5, nullptr},
      {"LDA (FFh),Y takes the high byte from 00h", {0xB1, 0xFF},
       [](TRig& r) {
         // The pointer at FFh has its low byte 00 there. Its high byte comes from 00h (30h), not
         // 0100h (40h), and Y = 5 then gives 3005h, which holds 77h.
         r.Machine.Write(0xFF, 0x00), r.Machine.Write(0x00, 0x30), r.Machine.Write(0x100, 0x40);
         r.Machine.Write(0x3005, 0x77), r.Cpu.Y = 5;
       },
       1, 0x0202, 5, [](TRig& r) { EXPECT_EQ(r.Cpu.A, 0x77); }},
      {"STA (FEh,X) with X=1 wraps the pointer", {0x81, 0xFE},
       [](TRig& r) { r.Machine.Write(0xFF, 0x10), r.Machine.Write(0x00, 0x30), r.Cpu.X = 1, r.Cpu.A = 0x99; }, 1,
       0x0202, 6, [](TRig& r) { EXPECT_EQ(r.Machine.Read(0x3010), 0x99); }},
      {"LDA (zp,X) index wraps in the zero page", {0xA1, 0xF0},
       [](TRig& r) { r.Machine.Write(0x10, 0x00), r.Machine.Write(0x11, 0x50), r.Machine.Write(0x5000, 0x42), r.Cpu.X = 0x20; },
       1, 0x0202, 6, [](TRig& r) { EXPECT_EQ(r.Cpu.A, 0x42); }},
      {"LDA abs,X crossing a page costs 4", {0xBD, 0xF0, 0x20}, [](TRig& r) { r.Cpu.X = 0x20; }, 1, 0x0203, 4, nullptr},
      {"ORA abs,X costs 5 on the default table", {0x1D, 0xF0, 0x20}, nullptr, 1, 0x0203, 5, nullptr},
      {"ORA abs,X costs 4 on the console table", {0x1D, 0xF0, 0x20},
       [](TRig& r) { r.Cpu.CycleTable = NesCycleTable; }, 1, 0x0203, 4, nullptr},
      {"taken branch across a page costs 3", {0xD0, 0x80}, [](TRig& r) { r.Cpu.P = 0x20; }, 1, 0x0182, 3, nullptr},
      {"backward branch", {0xEA, 0xD0, 0xFD}, [](TRig& r) { r.Cpu.P = 0x20; }, 2, 0x0200, 2 + 3, nullptr},
      {"branch not taken costs 2", {0xF0, 0x7F}, [](TRig& r) { r.Cpu.P = 0x20; }, 1, 0x0202, 2, nullptr},
      {"TSX with S=80h sets N, clears Z", {0xBA}, [](TRig& r) { r.Cpu.S = 0x80, r.Cpu.P = 0x22; }, 1, 0x0201, 2,
       [](TRig& r) { EXPECT_EQ(r.Cpu.P, 0xA0); }},
      {"PHP then PLP leaves bit 4 set", {0x08, 0x28}, [](TRig& r) { r.Cpu.P = 0x20; }, 2, 0x0202, 7,
       [](TRig& r) { EXPECT_EQ(r.Cpu.P, 0x30); }},
      {"JSR pushes the address of its last byte; RTS returns after it", {0x20, 0x00, 0x03},
       [](TRig& r) { r.Machine.Write(0x0300, 0x60); }, 2, 0x0203, 12,
       [](TRig& r) { EXPECT_EQ(r.Machine.Read(0x1FF) << 8 | r.Machine.Read(0x1FE), 0x0202); }},
      {"stack wraps from 00h to FFh", {0x48}, [](TRig& r) { r.Cpu.S = 0x00, r.Cpu.A = 0xAB; }, 1, 0x0201, 3,
       [](TRig& r) { EXPECT_EQ(r.Cpu.S, 0xFF); EXPECT_EQ(r.Machine.Read(0x100), 0xAB); }},
      {"CMP sets C when equal", {0xC9, 0x40}, [](TRig& r) { r.Cpu.A = 0x40, r.Cpu.P = 0xE0; }, 1, 0x0202, 2,
       [](TRig& r) { EXPECT_EQ(r.Cpu.P, 0x63); }},
      {"BIT copies bits 7 and 6", {0x24, 0x10}, [](TRig& r) { r.Machine.Write(0x10, 0xC0), r.Cpu.A = 0x01; }, 1, 0x0202,
       3, [](TRig& r) { EXPECT_EQ(r.Cpu.P & 0xC2, 0xC2); }},
      {"ROR abs,X rotates the carry in", {0x7E, 0xFF, 0x20},
       [](TRig& r) { r.Machine.Write(0x2100, 0x01), r.Cpu.X = 1, r.Cpu.P = 0x21; }, 1, 0x0203, 7,
       [](TRig& r) { EXPECT_EQ(r.Machine.Read(0x2100), 0x80); EXPECT_EQ(r.Cpu.P, 0xA1); }},
  };
  for (Case& c : cases) {
    TRig rig;
    // Every case gets a fresh rig loaded with an empty program, so only this case's bytes are at
    // 0200h.
    rig.Machine.Load(c.program, Origin);
    // setup runs after loading and before any Step, so it can change registers, memory or the
    // cycle table the first instruction uses.
    if (c.setup) c.setup(rig);
    for (int i = 0; i < c.steps; ++i) rig.Cpu.Step();
    EXPECT_EQ(rig.Cpu.PC, c.pc) << c.name;
    EXPECT_EQ(rig.Cpu.LocalTacts, c.tacts) << c.name;
    if (c.check) {
      // The check lambdas have no name of their own, so failures inside them are labelled with the
      // case name.
      SCOPED_TRACE(c.name);
      c.check(rig);
    }
  }
}

TEST(MOS6502, ExecuteRunsWholeInstructionsToTheTarget) {
  TRig rig{0xEA, 0xEA, 0xEA, 0xEA, 0x4C, 0x00, 0x02};  // NOPs and a JMP back
  EXPECT_EQ(rig.Cpu.Execute(0, true), 0) << "no tacts, no instruction";
  EXPECT_EQ(rig.Cpu.PC, Origin);
  // Execute stops only between instructions and returns the tacts reached: three NOPs at 2 each
  // give 6, the first count not below 5.
  EXPECT_EQ(rig.Cpu.Execute(5, false), 6) << "three NOPs overshoot 5 by one";
  // The target becomes 6 + 3 = 9. The fourth NOP reaches 8, still below 9, so JMP 0200h runs as
  // well and ends at 11.
  EXPECT_EQ(rig.Cpu.Execute(3, true), 11) << "relative to 6: the fourth NOP, then the JMP overshoots";
  EXPECT_EQ(rig.Cpu.PC, 0x0200);
}

// Unassigned hooks: code reads fall back to the data hook, and a processor
// without any hook reads zeros (BRK through a zero vector) and drops writes.
TEST(MOS6502, HookFallbacks) {
  // Two full 64 KiB arrays, so the bus is allocated with make_unique rather than placed on the
  // stack.
  struct TBus {
    uint8_t Code[0x10000] = {};
    uint8_t Data[0x10000] = {};
    uint8_t ReadCode(uint16_t a) { return Code[a]; }
    uint8_t ReadData(uint16_t a) { return Data[a]; }
  };
  auto bus = std::make_unique<TBus>();
  TMOS6502 cpu(nullptr, "Processor");
  // With no hooks, the opcode reads as 00h (BRK) and the vector reads as 0000h.
  cpu.Step();
  EXPECT_EQ(cpu.PC, 0x0000) << "BRK with a zero vector";
  EXPECT_EQ(cpu.LocalTacts, 7);

  // After the first BRK, PC is 0000h, so the next fetch is from this address.
  bus->Data[0x0000] = 0xE8;  // INX, seen only while the code hook is absent
  bus->Code[0x0000] = 0xC8;  // INY
  cpu.OnReadData.Bind<&TBus::ReadData>(bus.get());
  // Only the data hook is bound, so the opcode comes from Data and INX runs.
  cpu.Step();
  EXPECT_EQ(cpu.X, 1);
  cpu.OnReadCode.Bind<&TBus::ReadCode>(bus.get());
  // The INX moved PC to 0001h; PC is reset so the next fetch is from 0000h again, now through the
  // code hook.
  cpu.PC = 0;
  cpu.Step();
  EXPECT_EQ(cpu.Y, 1);
}

TEST(MOS6510, IsAProcessorDeviceOfItsMachine) {
  struct TOwner : TMachine {
    const char* ClassName() const override { return "TOwner"; }
    TMOS6510* Cpu = CreateDevice<TMOS6510>("Processor");
  } owner;
  // Looking up the base type TMOS6502 finds the TMOS6510, so a 6510 counts as a 6502 device.
  EXPECT_EQ(owner.FindDevice<TMOS6502>(), owner.Cpu);
  EXPECT_EQ(owner.Cpu->CycleTable, TMOS6502::DefaultCycleTable);
  EXPECT_EQ(owner.Cpu->Name(), "Processor");
}

// Plain memory read straight from the page tables, and wait loops run ahead
// to the end of the slice, give exactly what the hooks give instruction by
// instruction: same registers, same tacts at every slice end, with and
// without page-crossing costs.
TEST(MOS6502, DirectPagesAndWaitLoopsMatchTheHooks) {
  // The loop runs X from 1 to 20h, storing each X at 40h + X (41h..60h). It then waits until 10h
  // is non-zero, leaving that value in A.
  const std::vector<uint8_t> work = {
      0xA2, 0x00,        // 0200 LDX #0
      0xE8,              // 0202 INX
      0x8A,              // 0203 TXA
      0x95, 0x40,        // 0204 STA 40h,X
      0xE0, 0x20,        // 0206 CPX #20h
      0xD0, 0xF8,        // 0208 BNE 0202h
      0xA5, 0x10,        // 020A LDA 10h: wait until 10h is set
      0xF0, 0xFC,        // 020C BEQ 020Ah
      0x4C, 0xFD, 0x02,  // 020E JMP 02FDh
  };
  // The three-byte CMP ends at 02FFh and BNE sits at 0300h, so the loop spans two pages. BNE FBh
  // goes from 0305h back 5 to 02FDh, and the loop exits only when 0011h equals A.
  const std::vector<uint8_t> across = {
      0xCD, 0x11, 0x00,  // 02FD CMP 0011h: wait across a page boundary
      0xD0, 0xFB,        // 0300 BNE 02FDh
      0x4C, 0x05, 0x03,  // 0302 JMP 0305h
  };
  for (bool crossing : {false, true}) {
    TBare6502 hooks, direct;
    for (TBare6502* machine : {&hooks, &direct}) {
      machine->Load(work, 0x0200);
      machine->Load(across, 0x02FD);
      machine->Load({0x4C, 0x05, 0x03}, 0x0305);  // JMP to itself
      TMOS6502& cpu = *machine->Processor;
      cpu.PC = 0x0200;
      cpu.PageCrossing = crossing;
    }
    // Only this machine reads and writes memory through the page tables. Each of the 256 pages
    // points into its own Memory, at the same offsets the hooks use.
    direct.Processor->DirectPages = true;
    for (int page = 0; page < 256; ++page) {
      direct.Processor->ReadPages[size_t(page)] = direct.Memory.data() + page * 256;
      direct.Processor->WritePages[size_t(page)] = direct.Memory.data() + page * 256;
    }
    // Slice ends, and what "an interrupt" changes in memory after each.
    struct TSlice {
      int32_t target;
      uint16_t address;
      uint8_t value;
    } slices[] = {{50, 0, 0},        {400, 0, 0},      {401, 0, 0},  {1000, 0x10, 1}, {1003, 0, 0},
                  {5000, 0x0011, 7}, {5017, 0, 0},     {9000, 0x11, 1}, {9500, 0, 0},  {20000, 0, 0}};
    for (const TSlice& slice : slices) {
      for (TBare6502* machine : {&hooks, &direct}) {
        // Both machines run to the same target and then get the same write, so any later
        // difference comes from how memory is read or from the wait-loop run-ahead.
        machine->Processor->Execute(slice.target);
        if (slice.address) machine->Write(slice.address, slice.value);
      }
      const TMOS6502& a = *hooks.Processor;
      const TMOS6502& b = *direct.Processor;
      SCOPED_TRACE("slice to " + std::to_string(slice.target) + (crossing ? " with page crossing" : ""));
      EXPECT_EQ(b.LocalTacts, a.LocalTacts);
      EXPECT_EQ(b.PC, a.PC);
      EXPECT_EQ(b.A, a.A);
      EXPECT_EQ(b.X, a.X);
      EXPECT_EQ(b.P, a.P);
    }
    // Memory is compared too, which covers the stores to 41h..60h made through the write path.
    EXPECT_EQ(hooks.Memory, direct.Memory);
    EXPECT_EQ(direct.Processor->PC, 0x0305) << "through both wait loops to the last";
  }
}
