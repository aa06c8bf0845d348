// Instruction durations: every class in every addressing mode against the
// units of the chip's timing tables, and the edge cases run for real.
#include <gtest/gtest.h>

#include "cpu/k1801vm1/k1801vm1.h"
#include "tests/cpu/k1801vm1/vm1_test_rig.h"

namespace {

// Units by addressing mode 0..7.
constexpr int Sa[8] = {0, 40, 40, 68, 40, 68, 68, 94};
// Destination costs after a register source (mode 0) are higher than the Da costs after a memory
// source. For example, mode 1 costs 68 units instead of 54.
constexpr int DaAfterRegister[8] = {0, 68, 68, 108, 68, 108, 108, 134};
constexpr int Da[8] = {0, 54, 54, 80, 54, 80, 80, 108};
constexpr int DcAfterRegister[8] = {0, 68, 68, 94, 68, 94, 94, 120};
constexpr int Dc[8] = {0, 40, 40, 68, 40, 68, 68, 94};
constexpr int Dj[8] = {0, 68, 68, 94, 68, 94, 94, 120};
constexpr int Ds[8] = {0, 108, 108, 134, 108, 134, 134, 160};

// Units are scaled by 3/10 with truncation. For MOV R0,R1 that is (40+0+0)*3/10 = 12. For MOV
// R0,(R1) it is (40+0+68)*3/10 = 32.4, which truncates to 32. For MOV (R0)+,(R1)+ it is
// (40+40+54)*3/10 = 40.2, which gives 40. These match the edge cases that are run for real below.
int Tacts(int units) { return units * 3 / 10; }

}  // namespace

TEST(K1801VM1Tacts, DoubleOperandClassesInEveryModePair) {
  struct Class {
    const char* name;
    uint16_t base;
    bool compare;  // CMP and BIT read their destination only
  } classes[] = {
      {"MOV", 010000, false}, {"MOVB", 0110000, false}, {"ADD", 060000, false}, {"SUB", 0160000, false},
      {"BIC", 040000, false}, {"BICB", 0140000, false}, {"BIS", 050000, false}, {"BISB", 0150000, false},
      {"CMP", 020000, true},  {"CMPB", 0120000, true},  {"BIT", 030000, true},  {"BITB", 0130000, true},
  };
  TVM1Rig rig;
  for (const Class& c : classes)
    for (unsigned s = 0; s < 8; ++s)
      for (unsigned d = 0; d < 8; ++d) {
        // The source mode goes in bits 9–11 with register 1, and the destination mode in bits 3–5
        // with register 2. For example, MOV with s=2, d=3 gives 010000|02000|0100|030|2 = 012132.
        uint16_t opcode = static_cast<uint16_t>(c.base | s << 9 | 1 << 6 | d << 3 | 2);
        // The destination table depends on two things: whether the class writes its destination or
        // only reads it, and whether the source was a register.
        const int* dst = c.compare ? (s == 0 ? DcAfterRegister : Dc) : (s == 0 ? DaAfterRegister : Da);
        // Every double-operand instruction costs 40 base units plus its source cost plus its
        // destination cost.
        EXPECT_EQ(rig.Cpu->Duration(opcode), Tacts(40 + Sa[s] + dst[d])) << c.name << " modes " << s << "," << d;
      }
}

// The destination mode goes in bits 3–5 with register 3. XOR always has a register source, so it
// takes the after-register compare table. JMP and JSR have no base units, so mode 0 of either
// expects 0 tacts.
TEST(K1801VM1Tacts, SingleOperandAndJumpClassesInEveryMode) {
  struct Class {
    const char* name;
    uint16_t base;
    int base_units;
    const int* modes;
  } classes[] = {
      {"CLR", 005000, 40, Da},  {"COM", 005100, 40, Da},   {"INC", 005200, 40, Da},  {"DEC", 005300, 40, Da},
      {"NEG", 005400, 40, Da},  {"ADC", 005500, 40, Da},   {"SBC", 005600, 40, Da},  {"ROR", 006000, 40, Da},
      {"ROL", 006100, 40, Da},  {"ASR", 006200, 40, Da},   {"ASL", 006300, 40, Da},  {"CLRB", 0105000, 40, Da},
      {"COMB", 0105100, 40, Da}, {"INCB", 0105200, 40, Da}, {"DECB", 0105300, 40, Da}, {"NEGB", 0105400, 40, Da},
      {"ADCB", 0105500, 40, Da}, {"SBCB", 0105600, 40, Da}, {"RORB", 0106000, 40, Da}, {"ROLB", 0106100, 40, Da},
      {"ASRB", 0106200, 40, Da}, {"ASLB", 0106300, 40, Da}, {"SWAB", 000300, 40, Da},  {"SXT", 006700, 40, Da},
      {"MTPS", 0106400, 40, Da}, {"MFPS", 0106700, 40, Da}, {"TST", 005700, 40, Dc},   {"TSTB", 0105700, 40, Dc},
      {"XOR", 074100, 40, DcAfterRegister}, {"JMP", 000100, 0, Dj}, {"JSR", 004700, 0, Ds},
  };
  TVM1Rig rig;
  for (const Class& c : classes)
    for (unsigned d = 0; d < 8; ++d)
      EXPECT_EQ(rig.Cpu->Duration(static_cast<uint16_t>(c.base | d << 3 | 3)), Tacts(c.base_units + c.modes[d]))
          << c.name << " mode " << d;
}

// Where a group of opcodes shares one cost, both ends of each opcode range are listed. The last
// row expects a duration of 0.
TEST(K1801VM1Tacts, FixedClasses) {
  struct Case {
    uint16_t opcode;
    int units;
  } cases[] = {
      {000401, 54},  {001377, 54},  {003401, 54},  {0100001, 54}, {0103777, 54},  // branches
      {077201, 68},                                                          // SOB
      {000207, 108}, {000200, 108},                                          // RTS
      {000240, 40},  {000241, 40},  {000257, 40},  {000277, 40},            // CLx, SEx
      {000002, 134}, {000006, 134},                                          // RTI, RTT
      {000003, 40},  {000004, 40},  {0104000, 40}, {0104377, 40}, {0104400, 40}, {0104777, 40},
      {006401, 120},                                                         // MARK
      {000000, 480}, {000007, 480}, {000010, 480}, {000077, 480}, {000210, 480}, {000237, 480},
      {006500, 480}, {006677, 480}, {007000, 480}, {007777, 480}, {075000, 480}, {076777, 480},
      {0106500, 480}, {0106677, 480}, {0107000, 480}, {0107777, 480},
      {000005, 3800},                                                        // RESET
      {000001, 0},   {070000, 0},   {073777, 0},   {0170000, 0},  {0177777, 0},
  };
  TVM1Rig rig;
  // std::oct prints a failing opcode in octal, the way the table writes it.
  for (const Case& c : cases) EXPECT_EQ(rig.Cpu->Duration(c.opcode), Tacts(c.units)) << std::oct << c.opcode;
}

TEST(K1801VM1Tacts, EdgeCasesRunForReal) {
  struct Case {
    const char* name;
    uint16_t opcode;
    uint16_t psw;
    int tacts;
  } cases[] = {
      {"MOV R0,R1", 010001, 0, 12},
      {"MOV R0,(R1)", 010011, 0, 32},
      {"MOV (R0)+,(R1)+", 012021, 0, 40},
      {"BR taken", 000401, 0, 16},
      {"BNE not taken", 001001, 4, 16},
      {"RESET", 000005, 0, 1140},
  };
  // Each case gets a fresh rig. R0 and R1 point to 02000 and 03000, so the indirect modes read and
  // write real memory. PSW 4 sets Z, so BNE is not taken.
  for (const Case& c : cases) {
    TVM1Rig rig;
    rig.Program({c.opcode});
    rig.Cpu->R[0] = 02000;
    rig.Cpu->R[1] = 03000;
    rig.Cpu->SetPSW(c.psw);
    EXPECT_EQ(rig.Step(), c.tacts) << c.name;
  }
  TVM1Rig rig;
  rig.Program({000005});
  rig.Step();
  // Resets counts calls to the rig's OnResetInstruction hook.
  EXPECT_EQ(rig.Resets, 1) << "RESET calls the machine";
}

// The rig points vector v at 0100000 + v, so the timer handler is at Handlers + 0100. SP falls
// from 0700 by two words to 0674. The log shows two pushes and the two vector words, with no other
// bus access.
TEST(K1801VM1Tacts, InterruptEntryCosts56AndTheVectorReadsNothingMore) {
  TVM1Rig rig;
  rig.Cpu->SetPSW(0);
  rig.Cpu->RequestTimer();
  EXPECT_EQ(rig.Step(), 56);
  EXPECT_EQ(rig.Cpu->GetPC(), TVM1Rig::Handlers + 0100);
  EXPECT_EQ(rig.Cpu->GetSP(), 0674);
  EXPECT_EQ(rig.Word(0674), TVM1Rig::Origin) << "PC pushed last";
  EXPECT_EQ(rig.Word(0676), 0) << "PSW pushed first";
  EXPECT_EQ(rig.Log, (std::vector<std::string>{"ww 676", "ww 674", "rw 100", "rw 102"}));
}

TEST(K1801VM1Tacts, ATableInstalledByAMachineTimesTheClasses) {
  TVM1Rig rig;
  TK1801VM1::TTactTable table = rig.Cpu->GetTactTable();
  // Table entries are in tacts, not units: filling the branch row with 7 makes a branch take
  // exactly 7.
  table[TK1801VM1::RowBranch].fill(7);
  // The row offset is the source mode and the column is the destination mode. Row 2, column 3 is
  // therefore 010000|2<<9|1<<6|3<<3|0 = 012130.
  table[TK1801VM1::RowMove + 2][3] = 99;
  rig.Cpu->SetTactTable(table);
  EXPECT_EQ(rig.Cpu->Duration(000401), 7);
  EXPECT_EQ(rig.Cpu->Duration(012130), 99) << "MOV (R1)+,@(R0)+";
  EXPECT_EQ(rig.Cpu->Duration(010001), 12) << "other classes keep theirs";
}
