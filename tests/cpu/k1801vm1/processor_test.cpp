// Single-instruction behaviour of the K1801VM1 that the diagnostics do not
// pin down one by one: flags by instruction group, the byte rules of the
// addressing modes, the order of the pending requests, the priority rules
// of the requests, WAIT, tracing, and the reserved instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "cpu/k1801vm1/k1801vm1.h"
#include "tests/cpu/k1801vm1/vm1_test_rig.h"

namespace {

// PSW condition bits as octal masks.
constexpr uint16_t N = 010, Z = 4, V = 2, C = 1;

}  // namespace

// As an example, "ADC overflow" adds carry 1 to 077777, giving 0100000. The sign turns negative
// without a carry out, so the flags are N and V.
TEST(K1801VM1Flags, EachInstructionGroup) {
  struct Case {
    const char* name;
    uint16_t opcode;
    uint16_t psw;  // before
    uint16_t r0, r1;
    uint16_t r0_after;
    uint16_t psw_after;
  } cases[] = {
      {"ADC overflow", 005500, C, 077777, 0, 0100000, N | V},
      {"ADC carry", 005500, C, 0177777, 0, 0, Z | C},
      {"ADC without carry", 005500, 0, 5, 0, 5, 0},
      {"ADCB overflow", 0105500, C, 0177, 0, 0200, N | V},
      {"ADCB carry keeps the high byte", 0105500, C, 0177777, 0, 0177400, Z | C},
      {"SBC overflow", 005600, C, 0100000, 0, 077777, V},
      {"SBC borrow", 005600, C, 0, 0, 0177777, N | C},
      {"SBC without carry", 005600, 0, 0, 0, 0, Z},
      {"SBCB overflow", 0105600, C, 0200, 0, 0177, V},
      {"NEG zero", 005400, N | V | C, 0, 0, 0, Z},
      {"NEG most negative", 005400, 0, 0100000, 0, 0100000, N | V | C},
      {"NEG one", 005400, 0, 1, 0, 0177777, N | C},
      {"NEGB most negative", 0105400, 0, 0200, 0, 0200, N | V | C},
      {"COM", 005100, V, 0, 0, 0177777, N | C},
      {"INC overflow keeps C", 005200, C, 077777, 0, 0100000, N | V | C},
      {"DEC overflow", 005300, 0, 0100000, 0, 077777, V},
      {"INCB overflow", 0105200, 0, 0177, 0, 0200, N | V},
      {"TST clears V and C", 005700, V | C, 0100000, 0, 0100000, N},
      {"ROR into C", 006000, 0, 1, 0, 0, Z | V | C},
      {"ROR from C", 006000, C, 0, 0, 0100000, N | V},
      {"ROL into C", 006100, 0, 0100000, 0, 0, Z | V | C},
      {"ROL sign change", 006100, 0, 040000, 0, 0100000, N | V},
      {"ASR keeps the sign", 006200, 0, 0100001, 0, 0140000, N | C},
      {"ASR to zero", 006200, 0, 1, 0, 0, Z | V | C},
      {"ASL sign change", 006300, 0, 040000, 0, 0100000, N | V},
      {"ASL carry", 006300, 0, 0140000, 0, 0100000, N | C},
      {"ASRB keeps the byte sign", 0106200, 0, 0201, 0, 0300, N | C},
      {"RORB keeps the high byte", 0106000, 0, 0401, 0, 0400, Z | V | C},
      {"ROLB", 0106100, C, 0100, 0, 0201, N | V},
      {"SWAB negative low byte", 000300, V | C, 0100000, 0, 0200, N},
      {"SWAB zero low byte", 000300, 0, 0377, 0, 0177400, Z},
      {"SXT negative", 006700, N | V | C, 5, 0, 0177777, N | C},
      {"SXT positive", 006700, Z, 5, 0, 0, Z},
      {"SXT clears Z", 006700, N | Z, 5, 0, 0177777, N},
      {"CMP borrow", 020100, 0, 2, 1, 2, N | C},
      {"CMP overflow", 020100, 0, 1, 0100000, 1, V},
      {"CMP equal", 020100, N | V | C, 5, 5, 5, Z},
      {"CMPB overflow", 0120100, 0, 1, 0200, 1, V},
      {"CMPB borrow", 0120100, 0, 0377, 1, 0377, C},
      {"SUB borrow", 0160100, 0, 1, 2, 0177777, N | C},
      {"SUB overflow", 0160100, 0, 0100000, 1, 077777, V},
      {"ADD overflow", 060100, 0, 077777, 1, 0100000, N | V},
      {"ADD carry", 060100, 0, 0177777, 1, 0, Z | C},
      {"BIT leaves C", 030100, V | C, 0252, 0125, 0252, Z | C},
      {"BIC", 040100, V, 0177777, 0100000, 077777, 0},
      {"BISB", 0150100, 0, 0400, 0200, 0600, N},
      {"XOR keeps C", 074100, C, 0125252, 0177777, 052525, C},
      {"MOVB sign-extends", 0110100, V, 0, 0200, 0177600, N},
      {"MTPS loads P and the priority, T stays", 0106400, 020, 0357, 0, 0357, 0377},
      {"MTPS from memory", 0106410, 0, 02000, 0, 02000, 0240 | N},
      {"MFPS zero", 0106700, 0, 0123, 0, 0, Z},
      {"MFPS sign-extends, sets N, clears V, keeps C", 0106700, 0357, 0, 0, 0177757, 0340 | N | C},
  };
  for (const Case& c : cases) {
    TVM1Rig rig;
    // One instruction at the rig's origin, operating on R0 and R1.
    rig.Program({c.opcode});
    rig.SetWord(02000, 0250);  // the byte MTPS (R0) reads
    rig.Cpu->SetPSW(c.psw);
    rig.Cpu->R[0] = c.r0;
    rig.Cpu->R[1] = c.r1;
    rig.Step();
    EXPECT_EQ(rig.Cpu->R[0], c.r0_after) << c.name;
    EXPECT_EQ(rig.Cpu->GetPSW(), c.psw_after) << c.name;
    // With T (020) set in the PSW before the step, exactly the trace request must be left pending;
    // otherwise nothing is pending. The MTPS case, for example, loads 0357 under T and gets 0377,
    // T surviving.
    EXPECT_EQ(rig.Cpu->Pending, c.psw & 020 ? TK1801VM1::PendingTrace : 0u) << c.name;
  }
}

// Each branch has offset 1. Taken, it skips one word and lands at Origin+4; not taken, it lands at
// Origin+2. Each case gives one PSW for each outcome.
TEST(K1801VM1Flags, BranchesFollowThePdp11Conditions) {
  struct Case {
    uint16_t opcode;
    uint16_t taken_when, not_taken_when;
  } cases[] = {
      {000401, 0, 0},       {001001, 0, Z},      {001401, Z, 0},     {002001, N | V, N},  {002401, N, N | V},
      {003001, 0, Z},       {003401, Z, N | V},  {0100001, Z, N},    {0100401, N, 0},     {0101001, 0, C},
      {0101401, Z, 0},      {0102001, N, V},     {0102401, V, 0},    {0103001, Z, C},     {0103401, C, N | Z | V},
  };
  for (const Case& c : cases)
    for (bool taken : {true, false}) {
      if (c.opcode == 000401 && !taken) continue;  // BR has no case where it falls through
      TVM1Rig rig;
      rig.Program({c.opcode});
      // The PSW sets only the flags of the chosen outcome, so the test shows which conditions
      // decide each branch.
      rig.Cpu->SetPSW(taken ? c.taken_when : c.not_taken_when);
      rig.Step();
      EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Origin + (taken ? 4 : 2)) << std::oct << c.opcode << (taken ? " taken" : "");
    }
}

// Byte autoincrement and autodecrement move R0 by 1 but SP and PC by 2. SP starts at 0700, so
// (SP)+ leaves 0702 and -(SP) leaves 0676. The deferred form @(R0)+ steps by 2 even for a byte.
TEST(K1801VM1Addressing, ByteStepsOfSpAndPcStayEven) {
  struct Case {
    const char* name;
    uint16_t opcode;
    int reg;
    uint16_t after;
  } cases[] = {
      {"MOVB (SP)+,R1", 0112601, 6, 0702}, {"MOVB (R0)+,R1", 0112001, 0, 02001},
      {"MOVB -(SP),R1", 0114601, 6, 0676}, {"MOVB -(R0),R1", 0114001, 0, 01777},
      {"MOV (R0)+,R1", 0012001, 0, 02002}, {"MOVB (PC)+,R1", 0112701, 7, TVM1Rig::Origin + 4},
      {"CLRB (SP)+", 0105026, 6, 0702},    {"MOVB @(R0)+,R1", 0113001, 0, 02002},
  };
  for (const Case& c : cases) {
    TVM1Rig rig;
    // The second word 0200 is the immediate operand that MOVB (PC)+ reads.
    rig.Program({c.opcode, 0200});
    rig.Cpu->R[0] = 02000;
    rig.Step();
    EXPECT_EQ(rig.Cpu->R[c.reg], c.after) << c.name;
  }
  TVM1Rig rig;
  rig.Program({0112701, 0377});
  rig.Step();
  // The immediate byte 0377 is negative as a byte, so MOVB fills R1 with 0177777.
  EXPECT_EQ(rig.Cpu->R[1], 0177777) << "MOVB #377,R1 sign-extends";
}

// Only accesses to address 2000 are kept. The log entries name the access, as "rw" for a word read
// and "wb" for a byte write, followed by the octal address.
TEST(K1801VM1Addressing, SingleOperandsReadBeforeWritingAndMovDoesNot) {
  struct Case {
    const char* name;
    uint16_t opcode;
    std::vector<std::string> operand_accesses;
  } cases[] = {
      {"CLR (R0)", 005010, {"rw 2000", "ww 2000"}},
      {"CLRB (R0)", 0105010, {"rb 2000", "wb 2000"}},
      {"COM (R0)", 005110, {"rw 2000", "ww 2000"}},
      {"MOV R1,(R0)", 010110, {"ww 2000"}},
      {"MOVB R1,(R0)", 0110110, {"wb 2000"}},
      {"TST (R0)", 005710, {"rw 2000"}},
      {"MOV @#2001,R1 reads the even word", 013701, {"rw 2000"}},
  };
  for (const Case& c : cases) {
    TVM1Rig rig;
    // The second word 02001 is the absolute address of the last case. A word access there goes to
    // the even address 2000.
    rig.Program({c.opcode, 02001});
    rig.Cpu->R[0] = 02000;
    rig.Step();
    std::vector<std::string> operand;
    for (const std::string& access : rig.Log)
      if (access.ends_with(" 2000")) operand.push_back(access);
    EXPECT_EQ(operand, c.operand_accesses) << c.name;
  }
}

TEST(K1801VM1Requests, ServedLowestBitFirstWithTheirVectors) {
  TVM1Rig rig;
  // Bits 0 through 11 are pending except trace, and each of the 11 steps serves one. The PC then
  // shows the vector through the rig's handler table.
  rig.Cpu->Pending = 07777 & ~TK1801VM1::PendingTrace;
  rig.Cpu->Vector = 0300;
  std::vector<uint16_t> vectors;
  for (int i = 0; i < 11; ++i) {
    rig.Step();
    vectors.push_back(static_cast<uint16_t>(rig.Cpu->GetPC() - TVM1Rig::Handlers));
  }
  // Lowest bit first, and two different request bits both lead to vector 04.
  EXPECT_EQ(vectors, (std::vector<uint16_t>{04, 010, 014, 020, 030, 034, 0244, 04, 0100, 0274, 0300}));
  EXPECT_EQ(rig.Cpu->Pending, 0u);

  TVM1Rig trace;
  trace.Cpu->Pending = TK1801VM1::PendingTrace | TK1801VM1::PendingTimer;
  trace.Step();
  EXPECT_EQ(trace.Cpu->GetPC(), TVM1Rig::Handlers + 014) << "the trace trap before the timer";

  TVM1Rig empty;
  empty.Cpu->Pending = TK1801VM1::PendingVectored;  // with no vector: dropped
  empty.Program({000240});
  empty.Step();
  EXPECT_EQ(empty.Cpu->Pending, 0u);
  EXPECT_EQ(empty.Cpu->GetPC(), TVM1Rig::Origin + 2) << "the NOP ran instead";
}

// Timer and stop requests are taken only while the PSW priority bits are at most 0200. At 0240 and
// above, no request is left pending and the halt flag stays clear.
TEST(K1801VM1Requests, StopAndTimerAcceptedUpToLevelFour) {
  struct Case {
    uint16_t psw;
    bool accepted;
  } cases[] = {{0, true}, {0140, true}, {0200, true}, {0240, false}, {0340, false}};
  for (const Case& c : cases) {
    TVM1Rig rig;
    rig.Cpu->SetPSW(c.psw);
    rig.Cpu->RequestTimer();
    EXPECT_EQ(rig.Cpu->Pending == TK1801VM1::PendingTimer, c.accepted) << "timer at PSW " << std::oct << c.psw;
    rig.Cpu->Pending = 0;
    rig.Cpu->RequestStop();
    EXPECT_EQ(rig.Cpu->Pending == TK1801VM1::PendingStop, c.accepted) << "stop at PSW " << std::oct << c.psw;
    // An accepted stop request also sets HaltFlag.
    EXPECT_EQ(rig.Cpu->HaltFlag, c.accepted);
  }
}

TEST(K1801VM1Requests, ASecondVectoredRequestIsLostAndRtiDropsAPendingOne) {
  TVM1Rig rig;
  rig.Cpu->RequestVectored(0300);
  int32_t before = rig.Cpu->LocalTacts;
  rig.Cpu->RequestVectored(0310);
  // A second vectored request while one is pending still costs 68 tacts, yet it leaves the first
  // vector, 0300, in place.
  EXPECT_EQ(rig.Cpu->LocalTacts - before, 68);
  EXPECT_EQ(rig.Cpu->Vector, 0300u);
  rig.Step();
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 0300);

  TVM1Rig rti;
  rti.Program({000002});
  // The stack holds PC 02000 and PSW 0340 for the RTI to pop.
  rti.SetWord(0674, 02000);
  rti.SetWord(0676, 0340);
  rti.Cpu->SetSP(0674);
  rti.RequestAtFetch = 0300;  // arrives while RTI runs
  rti.Step();
  // A request arriving during the RTI's fetch is dropped, and both Pending and Vector end up zero.
  EXPECT_EQ(rti.Cpu->Pending, 0u);
  EXPECT_EQ(rti.Cpu->Vector, 0u);
  EXPECT_EQ(rti.Cpu->GetPC(), 02000);
  EXPECT_EQ(rti.Cpu->GetPSW(), 0340);
}

TEST(K1801VM1Requests, WaitSpendsTheSliceUntilARequestArrives) {
  TVM1Rig rig;
  rig.Program({000001, 000240});
  // WAIT spends the whole slice, stopping at exactly 1000 tacts with PC past the WAIT at Origin+2.
  rig.Cpu->Execute(1000);
  EXPECT_EQ(rig.Cpu->LocalTacts, 1000);
  EXPECT_TRUE(rig.Cpu->WaitInterrupt);
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Origin + 2);
  rig.Cpu->Execute(2000);
  EXPECT_EQ(rig.Cpu->LocalTacts, 2000) << "still waiting";
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Origin + 2);

  rig.Cpu->RequestTimer();
  rig.Cpu->Execute(2001);
  EXPECT_FALSE(rig.Cpu->WaitInterrupt);
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 0100);
  // The timer handler is entered at vector 0100, and the pushed return address is the word after
  // the WAIT.
  EXPECT_EQ(rig.Word(rig.Cpu->GetSP()), TVM1Rig::Origin + 2) << "returns after the WAIT";

  TVM1Rig pending;
  pending.Program({000001});
  pending.Cpu->RequestVectored(0300);
  pending.Cpu->Execute(1);
  EXPECT_FALSE(pending.Cpu->WaitInterrupt) << "a request already pending is served before the WAIT runs";
  EXPECT_EQ(pending.Cpu->GetPC(), TVM1Rig::Handlers + 0300);
  // Here the request is served before the WAIT is fetched, so the pushed PC is Origin itself.
  EXPECT_EQ(pending.Word(pending.Cpu->GetSP()), TVM1Rig::Origin);
}

TEST(K1801VM1Requests, RtiTracesAtOnceRttAfterOneInstruction) {
  // 000002 is RTI and 000006 is RTT. Each pops PC 02000 and a PSW with T set.
  for (uint16_t opcode : {000002, 000006}) {
    TVM1Rig rig;
    rig.Program({opcode});
    rig.Program({000240, 000240}, 02000);
    rig.SetWord(0674, 02000);
    rig.SetWord(0676, 020);  // T
    rig.Cpu->SetSP(0674);
    rig.Step();
    EXPECT_TRUE(rig.Cpu->T);
    if (opcode == 000006) rig.Step();  // RTT lets one instruction run first
    rig.Step();
    EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 014) << std::oct << opcode;
    // After RTI the trace trap comes at the next step with PC 02000 saved. After RTT one NOP runs
    // first, so 02002 is saved.
    EXPECT_EQ(rig.Word(rig.Cpu->GetSP()), opcode == 000002 ? 02000 : 02002) << std::oct << opcode;
  }
}

TEST(K1801VM1Requests, AnInstructionsTrapTakesThePlaceOfItsTraceTrap) {
  TVM1Rig rig;
  // IOT traps through vector 020 while T is set.
  rig.Program({000004});  // IOT
  rig.Cpu->SetPSW(020);
  rig.Step();
  rig.Step();
  // After the IOT step, the next step enters the IOT handler, and no trace request stays pending
  // beside it.
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 020);
  EXPECT_EQ(rig.Cpu->Pending, 0u);
  EXPECT_EQ(rig.Word(rig.Cpu->GetSP() + 2), 020) << "the handler may return to tracing";
}

// Without ExtendedArithmetic, the MUL, DIV, ASH and ASHC codes trap to 010 like the other reserved
// codes here. R0 to R2 must keep 3, 4 and 5, which the check reads as 345.
TEST(K1801VM1Reserved, ExtendedArithmeticAndOtherCodesTrapTo010) {
  for (uint16_t opcode : {070001, 071002, 072002, 073002, 000007, 000210, 006500, 007000, 075000, 076000, 0106600,
                          0107000, 0170000}) {
    TVM1Rig rig;
    rig.Program({opcode});
    rig.Cpu->R[0] = 3;
    rig.Cpu->R[1] = 4;
    rig.Cpu->R[2] = 5;
    rig.RunToHandler();
    EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 010) << std::oct << opcode;
    EXPECT_EQ(rig.Cpu->R[0] * 100 + rig.Cpu->R[1] * 10 + rig.Cpu->R[2], 345) << std::oct << opcode;
  }
  // 000000 and the codes 000010 to 000017 and 000230 to 000237 all end at vector 04.
  for (uint16_t opcode : {000000, 000010, 000017, 000230, 000237}) {
    TVM1Rig rig;
    rig.Program({opcode});
    rig.Step();
    EXPECT_EQ(rig.Cpu->HaltFlag, opcode == 0) << "only HALT itself raises the halt flag";
    rig.RunToHandler();
    EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 04) << std::oct << opcode;
  }
}

// JMP R0 (000100) and JSR PC,R0 (004700) trap to 010 when JumpToRegisterTrap is PendingReserved
// and to 04 when it is PendingHalt.
TEST(K1801VM1Reserved, JumpsToARegisterTrap) {
  for (uint32_t trap : {TK1801VM1::PendingReserved, TK1801VM1::PendingHalt})
    for (uint16_t opcode : {000100, 004700}) {
      TVM1Rig rig;
      rig.Cpu->JumpToRegisterTrap = trap;
      rig.Program({opcode});
      rig.RunToHandler();
      EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + (trap == TK1801VM1::PendingHalt ? 04 : 010)) << std::oct << opcode;
      // SP falls from 0700 to 0674, just the two words of the trap, so the JSR pushed nothing.
      EXPECT_EQ(rig.Cpu->GetSP(), 0674) << "only the trap pushed";
    }
}

// As an example, MUL R2,R0 multiplies -3 by 5 and gives -15 in the pair R0:R1, that is 0177777 and
// 0177761. DIV divides the pair 0:100 by 7, leaving quotient 14 in R0 and remainder 2 in R1.
TEST(K1801VM1Variant, ExtendedArithmeticWhenEnabled) {
  struct Case {
    const char* name;
    uint16_t opcode;
    uint16_t r0, r1, r2;
    uint16_t r0_after, r1_after;
    uint16_t flags;
  } cases[] = {
      {"MUL -3*5", 070002, 0177775, 0, 5, 0177777, 0177761, N},
      {"MUL carry", 070002, 0400, 0, 0400, 1, 0, C},
      {"DIV", 071002, 0, 100, 7, 14, 2, 0},
      {"DIV negative", 071002, 0177777, 0177634, 7, 0177762, 0177776, N},
      {"DIV by zero", 071002, 1, 2, 0, 1, 2, Z | V | C},
      {"DIV overflow", 071002, 1, 0, 1, 1, 0, V},
      {"ASH left", 072002, 0140000, 0, 1, 0100000, 0, N | C},
      {"ASH right", 072002, 0100000, 0, 077, 0140000, 0, N},
      {"ASH sign change", 072002, 040000, 0, 1, 0100000, 0, N | V},
      {"ASHC left 16", 073002, 0, 1, 16, 1, 0, 0},
      {"ASHC right 1", 073002, 0, 1, 077, 0, 0, Z | C},
  };
  for (const Case& c : cases) {
    TVM1Rig rig;
    rig.Cpu->ExtendedArithmetic = true;
    rig.Program({c.opcode, 000240});  // a NOP, as the instruction itself takes no tacts
    rig.Cpu->R[0] = c.r0;
    rig.Cpu->R[1] = c.r1;
    rig.Cpu->R[2] = c.r2;
    rig.Step();
    EXPECT_EQ(rig.Cpu->R[0], c.r0_after) << c.name;
    EXPECT_EQ(rig.Cpu->R[1], c.r1_after) << c.name;
    EXPECT_EQ(rig.Flags(), c.flags) << c.name;
    // None of these instructions leaves a trap pending once the option is on.
    EXPECT_EQ(rig.Cpu->Pending, 0u) << c.name;
  }
}

namespace {
// A variant that gives the 017xxxx group a meaning of its own.
class TQuietVariant : public TK1801VM1 {
 public:
  using TK1801VM1::TK1801VM1;
  // Counts the calls of the override.
  int Seen = 0;

 protected:
  // The override only counts, so the group raises no trap.
  void ExecuteGroup17(uint16_t) override { ++Seen; }
};

class TVariantMachine : public TMachine {
 public:
  // The variant processor is created as a device of this machine under the name "Processor".
  TVariantMachine() { Cpu = CreateDevice<TQuietVariant>("Processor"); }
  const char* ClassName() const override { return "TVariantMachine"; }
  TQuietVariant* Cpu;
};
}  // namespace

TEST(K1801VM1Variant, ASubclassDefinesAnOverridableGroup) {
  TVariantMachine machine;
  TQuietVariant& cpu = *machine.Cpu;
  cpu.Reset();
  cpu.SetPC(01000);
  struct TBus {  // 0170123 at 01000, NOPs elsewhere
    // Word 0170123 sits at 01000 and NOPs (0240) sit everywhere else.
    static uint16_t Read(void*, uint16_t address) { return address == 01000 ? 0170123 : 0240; }
  };
  // The callback gets a null context and the static read function, and no write hook is bound.
  cpu.OnReadWord = TK1801VM1::TReadWordCallback(nullptr, &TBus::Read);
  cpu.Execute(1);
  EXPECT_EQ(cpu.Seen, 1);
  EXPECT_EQ(cpu.Pending, 0u);
  EXPECT_EQ(cpu.GetPC(), 01004) << "the group took no tacts, the NOP after it ran";
}

TEST(K1801VM1Hooks, PriorityLoweredOnlyWhenPIsClearedAndFetchMaySupply) {
  TVM1Rig rig;
  // MTPS #340, then MTPS #140, then a NOP.
  rig.Program({0106427, 0340, 0106427, 0140, 000240});
  rig.Step();
  // Lowered counts the rig's priority-lowered hook, which fires only when bit 0200 goes from set
  // to clear.
  EXPECT_EQ(rig.Lowered, 0) << "MTPS #340 leaves P set";
  rig.Step();
  EXPECT_EQ(rig.Lowered, 1) << "MTPS #140";
  rig.SupplyAtFetch = 010001;  // MOV R0,R1 instead of the NOP in memory
  rig.Cpu->R[0] = 0123;
  rig.Step();
  EXPECT_EQ(rig.Cpu->R[1], 0123);
  // Two four-word... two-word MTPS instructions and the one supplied word add up to 012.
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Origin + 012) << "PC steps past the supplied word";
}

namespace {
// A machine that installs the byte callbacks only.
class TByteBus : public TMachine {
 public:
  // Only the byte hooks are bound, so each word access must go through them.
  TByteBus() {
    Cpu = CreateDevice<TK1801VM1>("Processor");
    Cpu->OnReadByte.Bind<&TByteBus::Read>(this);
    Cpu->OnWriteByte.Bind<&TByteBus::Write>(this);
  }
  const char* ClassName() const override { return "TByteBus"; }
  uint8_t Read(uint16_t address) {
    // Addresses are logged in decimal.
    Log.push_back("r" + std::to_string(address));
    return Memory[address];
  }
  void Write(uint16_t address, uint8_t value) {
    Log.push_back("w" + std::to_string(address));
    Memory[address] = value;
  }
  TK1801VM1* Cpu;
  std::array<uint8_t, 0x10000> Memory{};
  std::vector<std::string> Log;
};
}  // namespace

TEST(K1801VM1Hooks, WordsAsTwoByteAccessesWhenOnlyBytesAreInstalled) {
  TByteBus bus;
  bus.Cpu->Reset();
  // 01000: MOV @#2001,R0; MOV R0,@#2005
  const uint8_t program[] = {0300, 027, 01, 04, 037, 020, 05, 04};
  std::copy(std::begin(program), std::end(program), bus.Memory.begin() + 01000);
  bus.Memory[02000] = 0x34;
  bus.Memory[02001] = 0x12;
  bus.Cpu->SetPC(01000);
  bus.Cpu->Execute(1);
  // Execute runs until LocalTacts reaches its target, so a target one past the current count runs
  // exactly one more instruction.
  bus.Cpu->Execute(bus.Cpu->LocalTacts + 1);
  EXPECT_EQ(bus.Cpu->R[0], 0x1234);
  EXPECT_EQ(bus.Memory[02004], 0x34);
  EXPECT_EQ(bus.Memory[02005], 0x12);
  // In decimal, 512 is 01000 and 1024 is 02000. Every word is two byte accesses, low byte first,
  // and the odd addresses 02001 and 02005 go to the even pairs 1024/1025 and 1028/1029.
  EXPECT_EQ(bus.Log, (std::vector<std::string>{"r512", "r513", "r514", "r515", "r1024", "r1025",  // fetch, pointer, word
                                               "r516", "r517", "r518", "r519", "w1028", "w1029"}));
}
