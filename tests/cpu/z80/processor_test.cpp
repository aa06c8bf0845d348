// TZilog80 edge cases: durations, HALT, interrupts, ports, flags and state keys.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cpu/z80/zilog80.h"
#include "framework/state_writer.h"
#include "framework/stream.h"

namespace {

// A processor on 64 KiB of RAM that records its port accesses.
struct TRig {
  // The full 64 KiB, so any 16-bit address indexes in range.
  uint8_t Ram[0x10000] = {};
  // The whole 16-bit port address of the last access, so tests can check the high byte too.
  uint16_t LastOutPort = 0, LastInPort = 0;
  uint8_t LastOutValue = 0;
  // Built before the constructor body runs, which resets it and then installs the callbacks.
  TZilog80 Cpu{nullptr, "Processor"};

  TRig() {
    Cpu.Reset();
    // The lambdas capture nothing, so they convert to plain function pointers; this is passed as
    // the context and cast back.
    Cpu.OnReadMemory = {this, [](void* o, uint16_t a) { return static_cast<TRig*>(o)->Ram[a]; }};
    Cpu.OnWriteMemory = {this, [](void* o, uint16_t a, uint8_t v) { static_cast<TRig*>(o)->Ram[a] = v; }};
    Cpu.OnReadPort = {this, [](void* o, uint16_t port) -> uint8_t {
      static_cast<TRig*>(o)->LastInPort = port;
      // Every port read returns 5Ah, so a test can tell that an IN value was loaded.
      return 0x5A;
    }};
    Cpu.OnWritePort = {this, [](void* o, uint16_t port, uint8_t v) {
      static_cast<TRig*>(o)->LastOutPort = port;
      static_cast<TRig*>(o)->LastOutValue = v;
    }};
    // Set after Reset; SP F000h makes a push land at EFFEh, as the CALL NZ case checks.
    Cpu.SP = 0xF000;
  }
  void Load(std::vector<uint8_t> bytes, uint16_t at = 0) {
    for (size_t i = 0; i < bytes.size(); ++i) Ram[(at + i) & 0xFFFF] = bytes[i];
  }
  // Reads the little-endian word at SP; SP+1 wraps at FFFFh.
  uint16_t Stacked() const { return static_cast<uint16_t>(Ram[Cpu.SP] | Ram[uint16_t(Cpu.SP + 1)] << 8); }
};

// One instruction test: code at 0000h, optional setup, one Execute call, then the expected tacts,
// PC and an extra check.
struct TInstructionCase {
  const char* Name;
  std::vector<uint8_t> Code;  // placed at 0000h
  void (*Setup)(TRig&);
  int32_t Target;  // Execute(Target) from LocalTacts 0
  int32_t Tacts;   // LocalTacts afterwards
  uint16_t PC;
  // Checks state beyond tacts and PC after the run.
  bool (*Check)(const TRig&);
};

// Setup that changes nothing, for cases that run from the reset state.
void Nothing(TRig&) {}
bool Anything(const TRig&) { return true; }

// Worked example from the table: LDIR with BC = 0 takes 21 tacts for each of 65535 repeats, and
// the target one tact past those makes one more, final step of 16, so it ends at 65535*21+16 with
// PC past the instruction.
const TInstructionCase InstructionCases[] = {
    {"NOP", {0x00}, Nothing, 1, 4, 1, Anything},
    {"DD 21 loads IX", {0xDD, 0x21, 0x34, 0x12}, Nothing, 1, 14, 4, [](const TRig& r) { return r.Cpu.IX == 0x1234; }},
    {"DD 41 is a lone prefix, then LD B,C", {0xDD, 0x41}, [](TRig& r) { r.Cpu.C = 0x77; }, 5, 8, 2,
     [](const TRig& r) { return r.Cpu.B == 0x77 && r.Cpu.RC == 3; }},
    {"DD FD 21 loads IY after a 4-tact DD", {0xDD, 0xFD, 0x21, 0xCD, 0xAB}, Nothing, 5, 18, 5,
     [](const TRig& r) { return r.Cpu.IY == 0xABCD && r.Cpu.IX == 0; }},
    {"DD 76 is an 8-tact no-operation", {0xDD, 0x76}, Nothing, 1, 8, 2, Anything},
    {"DD CB 05 06 rotates (IX+5)", {0xDD, 0xCB, 0x05, 0x06}, [](TRig& r) { r.Cpu.IX = 0x8000; r.Ram[0x8005] = 0x81; },
     1, 23, 4, [](const TRig& r) { return r.Ram[0x8005] == 0x03 && r.Cpu.FC && r.Cpu.RC == 2; }},
    {"DD CB 05 00 also leaves the result in B", {0xDD, 0xCB, 0x05, 0x00},
     [](TRig& r) { r.Cpu.IX = 0x8000; r.Ram[0x8005] = 0x40; }, 1, 23, 4,
     [](const TRig& r) { return r.Ram[0x8005] == 0x80 && r.Cpu.B == 0x80; }},
    {"FD CB FE 46 tests (IY-2)", {0xFD, 0xCB, 0xFE, 0x46}, [](TRig& r) { r.Cpu.IY = 0x8002; r.Ram[0x8000] = 0x28; },
     1, 20, 4, [](const TRig& r) { return r.Cpu.FZ && r.Cpu.F3 && r.Cpu.F5 && r.Cpu.FH; }},
    {"JR NZ taken", {0x20, 0x10}, Nothing, 1, 12, 0x12, Anything},
    {"JR Z not taken", {0x28, 0x10}, Nothing, 1, 7, 2, Anything},
    {"DJNZ taken", {0x10, 0xFE}, [](TRig& r) { r.Cpu.B = 2; }, 1, 13, 0, Anything},
    {"DJNZ ends", {0x10, 0xFE}, [](TRig& r) { r.Cpu.B = 1; }, 1, 8, 2, Anything},
    {"CALL NZ taken", {0xC4, 0x00, 0x30}, Nothing, 1, 17, 0x3000,
     [](const TRig& r) { return r.Stacked() == 3 && r.Cpu.SP == 0xEFFE; }},
    {"CALL Z not taken", {0xCC, 0x00, 0x30}, Nothing, 1, 10, 3, Anything},
    {"RET NC taken", {0xD0}, [](TRig& r) { r.Cpu.SP = 0x8000; r.Ram[0x8000] = 0x34; r.Ram[0x8001] = 0x12; }, 1, 11,
     0x1234, [](const TRig& r) { return r.Cpu.SP == 0x8002; }},
    {"RET C not taken", {0xD8}, Nothing, 1, 5, 1, Anything},
    {"JP PE not taken", {0xEA, 0x00, 0x30}, Nothing, 1, 10, 3, Anything},
    {"LDIR with BC = 1", {0xED, 0xB0}, [](TRig& r) { r.Cpu.SetBC(1); r.Cpu.HL = 0x4000; r.Cpu.DE = 0x5000; r.Ram[0x4000] = 9; },
     1, 16, 2, [](const TRig& r) { return r.Ram[0x5000] == 9 && !r.Cpu.FPV && r.Cpu.GetBC() == 0; }},
    {"LDIR with BC = 0 repeats 65536 times", {0xED, 0xB0},
     [](TRig& r) { r.Cpu.SetBC(0); r.Cpu.HL = 0x4000; r.Cpu.DE = 0x4000; }, 65535 * 21 + 1, 65535 * 21 + 16, 2,
     [](const TRig& r) { return r.Cpu.GetBC() == 0 && r.Cpu.HL == 0x4000; }},
    {"LD A,R after 200 fetches", {},
     [](TRig& r) {
       // Bit 7 of R survives LD A,R while the low seven bits count fetches: 200 & 7Fh = 48h, so A
       // becomes C8h.
       r.Cpu.SetR(0x80);
       r.Ram[198] = 0xED;  // 198 NOPs, then LD A,R: 200 fetches
       r.Ram[199] = 0x5F;
     },
     198 * 4 + 1, 198 * 4 + 9, 200, [](const TRig& r) { return r.Cpu.A == (0x80 | (200 & 0x7F)) && r.Cpu.RC < 0x80; }},
    {"CP 28h takes bits 3 and 5 from the operand", {0xFE, 0x28}, [](TRig& r) { r.Cpu.A = 0x10; }, 1, 7, 2,
     [](const TRig& r) { return r.Cpu.F3 && r.Cpu.F5 && r.Cpu.FC && r.Cpu.FN && r.Cpu.A == 0x10; }},
    {"DAA after ADD A,A with 45h", {0x87, 0x27}, [](TRig& r) { r.Cpu.A = 0x45; }, 5, 8, 2,
     [](const TRig& r) { return r.Cpu.A == 0x90 && !r.Cpu.FC; }},
    {"DAA after SUB leaving 0Fh with H", {0x27}, [](TRig& r) { r.Cpu.A = 0x0F; r.Cpu.FH = r.Cpu.FN = true; }, 1, 4, 1,
     [](const TRig& r) { return r.Cpu.A == 0x09; }},
    {"OUT (FEh),A addresses port 00FEh", {0xD3, 0xFE}, [](TRig& r) { r.Cpu.A = 0x07; }, 1, 11, 2,
     [](const TRig& r) { return r.LastOutPort == 0x00FE && r.LastOutValue == 7; }},
    {"IN A,(FEh) addresses port A*256+FEh", {0xDB, 0xFE}, [](TRig& r) { r.Cpu.A = 0x7F; }, 1, 11, 2,
     [](const TRig& r) { return r.LastInPort == 0x7FFE && r.Cpu.A == 0x5A; }},
    {"OUTI addresses BC after B counts down", {0xED, 0xA3},
     [](TRig& r) { r.Cpu.SetBC(0x1234); r.Cpu.HL = 0x4000; r.Ram[0x4000] = 0x66; }, 1, 16, 2,
     [](const TRig& r) { return r.LastOutPort == 0x1134 && r.LastOutValue == 0x66 && r.Cpu.FN && !r.Cpu.FZ; }},
    {"INIR counts B down and sets Z and N", {0xED, 0xB2},
     [](TRig& r) { r.Cpu.SetBC(0x0210); r.Cpu.HL = 0x4000; }, 1, 21, 0,
     [](const TRig& r) { return r.LastInPort == 0x0210 && r.Ram[0x4000] == 0x5A && r.Cpu.B == 1 && r.Cpu.FZ; }},
    {"RRD", {0xED, 0x67}, [](TRig& r) { r.Cpu.A = 0x12; r.Cpu.HL = 0x4000; r.Ram[0x4000] = 0x34; }, 1, 18, 2,
     [](const TRig& r) { return r.Cpu.A == 0x14 && r.Ram[0x4000] == 0x23 && r.Cpu.FPV; }},
    {"LDI leaves bits 3 and 5 alone", {0xED, 0xA0},
     [](TRig& r) { r.Cpu.SetBC(2); r.Cpu.HL = 0x4000; r.Cpu.DE = 0x5000; r.Ram[0x4000] = 0xFF; r.Cpu.F3 = true; }, 1, 16,
     2, [](const TRig& r) { return r.Cpu.F3 && !r.Cpu.F5 && r.Cpu.FPV; }},
    {"ED 00 is an 8-tact no-operation", {0xED, 0x00}, Nothing, 1, 8, 2, Anything},
    {"IN F,(C) sets only flags", {0xED, 0x70}, [](TRig& r) { r.Cpu.SetBC(0x1234); }, 1, 12, 2,
     [](const TRig& r) { return r.LastInPort == 0x1234 && r.Cpu.GetBC() == 0x1234 && r.Cpu.FPV; }},
    {"OUT (C),0", {0xED, 0x71}, [](TRig& r) { r.Cpu.SetBC(0x1234); r.Cpu.A = 9; }, 1, 12, 2,
     [](const TRig& r) { return r.LastOutPort == 0x1234 && r.LastOutValue == 0; }},
    {"SLL (HL)", {0xCB, 0x36}, [](TRig& r) { r.Cpu.HL = 0x4000; r.Ram[0x4000] = 0x80; }, 1, 15, 2,
     [](const TRig& r) { return r.Ram[0x4000] == 0x01 && r.Cpu.FC; }},
};

}  // namespace

// Each case gets a fresh rig. Code is loaded before Setup, so Setup may write its own code (LD A,R
// has none in Code). A target of 1 runs exactly one instruction.
TEST(Z80Processor, InstructionTable) {
  for (auto& c : InstructionCases) {
    TRig rig;
    rig.Load(c.Code);
    c.Setup(rig);
    rig.Cpu.Execute(c.Target);
    EXPECT_EQ(rig.Cpu.LocalTacts, c.Tacts) << c.Name;
    EXPECT_EQ(rig.Cpu.PC, c.PC) << c.Name;
    EXPECT_TRUE(c.Check(rig)) << c.Name;
  }
}

// With the counter already at the target, Execute fetches nothing, so neither PC nor the refresh
// count moves.
TEST(Z80Processor, ReachedTargetRunsNothing) {
  TRig rig;
  rig.Cpu.LocalTacts = 100;
  rig.Cpu.Execute(100);
  EXPECT_EQ(rig.Cpu.LocalTacts, 100);
  EXPECT_EQ(rig.Cpu.PC, 0);
  EXPECT_EQ(rig.Cpu.RC, 0u);
}

// With no read callback the fetched byte is 0, a NOP of 4 tacts, so a target of 40 gives ten NOPs.
TEST(Z80Processor, UnassignedCallbacksReadZero) {
  TZilog80 cpu(nullptr, "Processor");
  cpu.Reset();
  cpu.Execute(40);  // ten NOPs read from nowhere
  EXPECT_EQ(cpu.PC, 10);
  EXPECT_EQ(cpu.LocalTacts, 40);
  // An explicitly empty callback acts the same: one more NOP brings the counter to 44.
  cpu.OnReadMemory = {nullptr, nullptr};
  cpu.Execute(44);
  EXPECT_EQ(cpu.PC, 11);
}

// The tables are read at run time: the NOP takes 3 tacts. LDIR with BC = 2 repeats, so its step
// costs TactTableED plus ExtraTactTableED, 20 + 1, ending at 24.
TEST(Z80Processor, MachineMayReplaceTactTables) {
  TRig rig;
  rig.Cpu.TactTable[0x00] = 3;
  rig.Cpu.TactTableED[0xB0] = 20;
  rig.Cpu.ExtraTactTableED[0xB0] = 1;
  rig.Load({0x00, 0xED, 0xB0});
  rig.Cpu.SetBC(2);
  rig.Cpu.Execute(1);
  EXPECT_EQ(rig.Cpu.LocalTacts, 3);
  rig.Cpu.Execute(4);
  EXPECT_EQ(rig.Cpu.LocalTacts, 3 + 21);
}

// DI runs alone up to 4 tacts. HALT then idles in 4-tact fetches, 4→8→12→16, until it passes 14;
// each fetch counts in R, giving 1 + 3. PC stays just past the HALT, and the next slice runs INC
// A.
TEST(Z80Processor, HaltSpendsTheSliceAndResumesAfterIt) {
  TRig rig;
  rig.Load({0xF3, 0x76, 0x3C});  // DI; HALT; INC A
  rig.Cpu.Execute(4);
  rig.Cpu.Execute(14);  // HALT met 10 tacts before the target
  EXPECT_EQ(rig.Cpu.LocalTacts, 16);
  EXPECT_EQ(rig.Cpu.RC, 1u + 3u);
  EXPECT_EQ(rig.Cpu.PC, 2);
  rig.Cpu.Execute(17);
  EXPECT_EQ(rig.Cpu.A, 1);
  EXPECT_EQ(rig.Cpu.PC, 3);
}

namespace {
// One interrupt test: setup, maskable or non-maskable, then the expected PC, tacts added, pushed
// word and flags.
struct TInterruptCase {
  const char* Name;
  void (*Setup)(TRig&);
  bool Nmi;
  uint16_t PC;       // afterwards
  int32_t Tacts;     // added
  uint16_t Pushed;   // 0: nothing pushed
  bool IFF1, IFF2;
};

// IM 0 and IM 1 both jump to 0038h in 13 tacts. IM 2 takes 19 tacts. With IFF1 clear, a maskable
// request does nothing, while an NMI is still taken.
const TInterruptCase InterruptCases[] = {
    {"IM 0", [](TRig& r) { r.Cpu.IFF1 = r.Cpu.IFF2 = true; r.Cpu.PC = 0x1234; }, false, 0x0038, 13, 0x1234, false, false},
    {"IM 1", [](TRig& r) { r.Cpu.IFF1 = r.Cpu.IFF2 = true; r.Cpu.IM = 1; r.Cpu.PC = 0x1234; }, false, 0x0038, 13, 0x1234,
     false, false},
    {"IM 2 reads the vector at I*256+255",
     [](TRig& r) {
       r.Cpu.IFF1 = r.Cpu.IFF2 = true;
       r.Cpu.IM = 2;
       r.Cpu.I = 0x38;
       r.Cpu.PC = 0x1234;
       // The vector word at 38FFh is little-endian: CDh then ABh gives ABCDh.
       r.Ram[0x38FF] = 0xCD;
       r.Ram[0x3900] = 0xAB;
     },
     false, 0xABCD, 19, 0x1234, false, false},
    {"masked", [](TRig& r) { r.Cpu.IM = 1; r.Cpu.PC = 0x1234; }, false, 0x1234, 0, 0, false, false},
    {"NMI keeps IFF1 in IFF2", [](TRig& r) { r.Cpu.IFF1 = r.Cpu.IFF2 = true; r.Cpu.PC = 0x1234; }, true, 0x0066, 13,
     0x1234, false, true},
    {"NMI while masked", [](TRig& r) { r.Cpu.PC = 0x1234; }, true, 0x0066, 13, 0x1234, false, false},
    {"EI takes effect at once",
     [](TRig& r) {
       // EI runs before Interrupt is called, and the request is accepted at once, pushing 0001h.
       r.Load({0xFB});
       r.Cpu.IM = 1;
       r.Cpu.Execute(1);
     },
     false, 0x0038, 13, 0x0001, false, false},
    {"HALT pushes the address after it",
     [](TRig& r) {
       r.Load({0xFB, 0x76});
       r.Cpu.IM = 1;
       // A target of 100 leaves the processor idling in HALT, and the pushed address is the one
       // after the HALT.
       r.Cpu.Execute(100);
     },
     false, 0x0038, 13, 0x0002, false, false},
};
}  // namespace

TEST(Z80Processor, InterruptTable) {
  for (auto& c : InterruptCases) {
    TRig rig;
    c.Setup(rig);
    int32_t before = rig.Cpu.LocalTacts;
    uint16_t sp = rig.Cpu.SP;
    bool iff1 = rig.Cpu.IFF1;
    // The case expects NonMaskableInterrupt to return the IFF1 value held before the call.
    if (c.Nmi)
      EXPECT_EQ(rig.Cpu.NonMaskableInterrupt(), iff1) << c.Name;
    else
      rig.Cpu.Interrupt();
    EXPECT_EQ(rig.Cpu.PC, c.PC) << c.Name;
    EXPECT_EQ(rig.Cpu.LocalTacts - before, c.Tacts) << c.Name;
    // A Pushed of 0 means SP must not move.
    if (c.Pushed) {
      EXPECT_EQ(rig.Cpu.SP, uint16_t(sp - 2)) << c.Name;
      EXPECT_EQ(rig.Stacked(), c.Pushed) << c.Name;
    } else {
      EXPECT_EQ(rig.Cpu.SP, sp) << c.Name;
    }
    EXPECT_EQ(rig.Cpu.IFF1, c.IFF1) << c.Name;
    EXPECT_EQ(rig.Cpu.IFF2, c.IFF2) << c.Name;
  }
}

// The NMI clears IFF1 and keeps the old value in IFF2; RETN at 0066h pops 1234h and copies IFF2
// back. LocalTacts is cleared, so 14 counts RETN alone.
TEST(Z80Processor, RetnRestoresIff1AfterNmi) {
  TRig rig;
  rig.Load({0xED, 0x45}, 0x0066);
  rig.Cpu.IFF1 = rig.Cpu.IFF2 = true;
  rig.Cpu.PC = 0x1234;
  rig.Cpu.NonMaskableInterrupt();
  rig.Cpu.LocalTacts = 0;
  rig.Cpu.Execute(1);
  EXPECT_EQ(rig.Cpu.PC, 0x1234);
  EXPECT_TRUE(rig.Cpu.IFF1);
  EXPECT_EQ(rig.Cpu.LocalTacts, 14);
}

TEST(Z80Processor, NmiRequestedByAWriteIsTakenWhenTheInstructionEnds) {
  // A chip written by OTIR raises the line on the first of three outputs:
  // the block instruction ends its step (B counted, PC back on OTIR), then
  // the interrupt is taken and the return lands on OTIR to go on.
  TRig rig;
  rig.Load({0xED, 0xB3}, 0x0100);
  rig.Cpu.PC = 0x0100;
  rig.Cpu.B = 3;
  rig.Cpu.C = 0xBF;
  rig.Cpu.HL = 0x4000;
  rig.Cpu.OnWritePort = {&rig, [](void* o, uint16_t, uint8_t) {
    auto& r = *static_cast<TRig*>(o);
    // B is 2 only during the first output, after OTIR counted it down from 3.
    if (r.Cpu.B == 2) r.Cpu.RequestNonMaskableInterrupt();
  }};
  rig.Cpu.Execute(1);
  EXPECT_EQ(rig.Cpu.PC, 0x0066);
  EXPECT_EQ(rig.Stacked(), 0x0100);
  EXPECT_EQ(rig.Cpu.B, 2);
  // One 21-tact repeating OTIR step plus the NMI's own cost.
  EXPECT_EQ(rig.Cpu.LocalTacts, 21 + rig.Cpu.NmiTacts) << "the step and the interrupt";
  EXPECT_FALSE(rig.Cpu.NmiRequested);
}

TEST(Z80Processor, RegisterPairsExchangeAndReset) {
  TRig rig;
  TZilog80& cpu = rig.Cpu;
  cpu.SetAF(0x12D7);
  // F = D7h sets S, Z, H, P/V, N and C, with bits 5 and 3 clear.
  EXPECT_TRUE(cpu.FS && cpu.FZ && !cpu.F5 && cpu.FH && !cpu.F3 && cpu.FPV && cpu.FN && cpu.FC);
  EXPECT_EQ(cpu.GetAF(), 0x12D7);
  cpu.AF1 = 0x3428;
  cpu.SetBC(0x1111);
  cpu.BC1 = 0x2222;
  rig.Load({0x08, 0xD9});  // EX AF,AF'; EXX
  // Two 4-tact instructions: EX AF,AF' then EXX.
  cpu.Execute(8);
  EXPECT_EQ(cpu.GetAF(), 0x3428);
  EXPECT_EQ(cpu.AF1, 0x12D7);
  EXPECT_EQ(cpu.GetBC(), 0x2222);
  EXPECT_EQ(cpu.BC1, 0x1111);

  cpu.IX = cpu.IY = cpu.HL = cpu.DE = 0x5555;
  cpu.IFF1 = cpu.IFF2 = true;
  cpu.IM = 2;
  cpu.I = 0x3F;
  // Reset clears every pair, I, IM, the IFF flags and the counter, and R reads back as 80h.
  cpu.Reset();
  EXPECT_EQ(cpu.GetAF(), 0);
  EXPECT_EQ(cpu.AF1 | cpu.BC1 | cpu.DE1 | cpu.HL1 | cpu.GetBC() | cpu.DE | cpu.HL | cpu.IX | cpu.IY, 0);
  EXPECT_EQ(cpu.PC | cpu.SP, 0);
  EXPECT_EQ(cpu.GetR(), 0x80);
  EXPECT_EQ(cpu.I, 0);
  EXPECT_EQ(cpu.IM, 0);
  EXPECT_FALSE(cpu.IFF1 || cpu.IFF2);
  EXPECT_EQ(cpu.LocalTacts, 0);
}

TEST(Z80Processor, HaltAfterContendedFetchTakesOneStep) {
  // A machine's read callback may add wait tacts, pushing the counter past
  // the target while HALT is fetched.
  TZilog80 cpu(nullptr, "Processor");
  cpu.Reset();
  // Every read adds 10 wait tacts and returns 76h (HALT).
  cpu.OnReadMemory = {&cpu, [](void* o, uint16_t) -> uint8_t {
    static_cast<TZilog80*>(o)->AddTacts(10);
    return 0x76;
  }};
  // The fetch costs 4 + 10 = 14, which passes the target, so HALT idles no further: one fetch, PC
  // 1.
  cpu.Execute(4);
  EXPECT_EQ(cpu.LocalTacts, 14);
  EXPECT_EQ(cpu.RC, 1u);
  EXPECT_EQ(cpu.PC, 1);
}
