// The 6800 instruction by instruction: the tacts and lengths of every
// opcode, the flag rules that differ between processors (half carry, DAA,
// V after shifts), the interrupt entry, SWI with its hook and WAI.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "tests/cpu/m6800/m6800_test_rig.h"

namespace {

// The chip's data sheet timing; '-' marks an undefined opcode (2 tacts).
const char* const TactRows[16] = {
    "- 2 - - - - 2 2 4 4 2 2 2 2 2 2", "2 2 - - - - 2 2 - 2 - 2 - - - -",
    "4 - 4 4 4 4 4 4 4 4 4 4 4 4 4 4", "4 4 4 4 4 4 4 4 - 5 - 10 - - 9 12",
    "2 - - 2 2 - 2 2 2 2 2 - 2 2 - 2", "2 - - 2 2 - 2 2 2 2 2 - 2 2 - 2",
    "7 - - 7 7 - 7 7 7 7 7 - 7 7 4 7", "6 - - 6 6 - 6 6 6 6 6 - 6 6 3 6",
    "2 2 2 - 2 2 2 - 2 2 2 2 3 8 3 -", "3 3 3 - 3 3 3 4 3 3 3 3 4 - 4 5",
    "5 5 5 - 5 5 5 6 5 5 5 5 6 8 6 7", "4 4 4 - 4 4 4 5 4 4 4 4 5 9 5 6",
    "2 2 2 - 2 2 2 - 2 2 2 2 - - 3 -", "3 3 3 - 3 3 3 4 3 3 3 3 - - 4 5",
    "5 5 5 - 5 5 5 6 5 5 5 5 - - 6 7", "4 4 4 - 4 4 4 5 4 4 4 4 - - 5 6",
};

// These hold the timings parsed from TactRows, indexed by opcode.
struct TOpcodeTiming {
  int Tacts[256];
  bool Defined[256];
};

// Row r and column c of TactRows give opcode r*16 + c. Each row string must hold 16 cells
// separated by blanks.
TOpcodeTiming ParseTiming() {
  TOpcodeTiming timing{};
  for (int row = 0; row < 16; ++row) {
    std::istringstream in(TactRows[row]);
    for (int column = 0; column < 16; ++column) {
      std::string cell;
      in >> cell;
      const int opcode = row * 16 + column;
      timing.Defined[opcode] = cell != "-";
      // An undefined cell is still timed at 2 tacts, and it is marked so that the length check
      // expects a single byte.
      timing.Tacts[opcode] = cell == "-" ? 2 : std::stoi(cell);
    }
  }
  return timing;
}

// Bytes of an instruction by its addressing mode (operands all zero, so a
// branch lands after itself); 0 for the opcodes that leave the sequence.
int Length(int opcode) {
  // These opcodes return 0 so the caller skips the PC check.
  switch (opcode) {
    case 0x39: case 0x3B: case 0x3F: case 0x6E: case 0x7E: case 0xAD: case 0xBD: return 0;
    // These three carry a 16-bit immediate operand, so they take 3 bytes.
    case 0x8C: case 0x8E: case 0xCE: return 3;
    default: break;
  }
  // The high nibble picks the length. Group 2 and 0x8D take 2 bytes. Groups 0–5 take 1. Groups 6,
  // A and E take 2. Groups 7, B and F take 3. All others take 2.
  const int high = opcode >> 4;
  if (high == 2 || opcode == 0x8D) return 2;
  if (high < 6) return 1;
  if (high == 6 || high == 0xA || high == 0xE) return 2;
  if (high == 7 || high == 0xB || high == 0xF) return 3;
  return 2;  // immediate and direct
}

}  // namespace

// Each opcode runs alone in a fresh rig at Origin. Step returns the tacts the opcode took, and PC
// then shows how many bytes it consumed.
TEST(Motorola6800, EveryOpcodeTakesItsTactsAndLength) {
  const TOpcodeTiming timing = ParseTiming();
  int defined = 0;
  for (int opcode = 0; opcode < 256; ++opcode) {
    SCOPED_TRACE("opcode " + std::to_string(opcode));
    TM6800Rig rig({static_cast<uint8_t>(opcode)});
    defined += timing.Defined[opcode];
    EXPECT_EQ(rig.Cpu->Step(), timing.Tacts[opcode]);
    if (!timing.Defined[opcode]) {
      EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin + 1) << "an undefined opcode is one byte";
    } else if (const int length = Length(opcode)) {
      EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin + length);
    }
  }
  // 197 is the number of cells in TactRows not marked '-'.
  EXPECT_EQ(defined, 197);
}

// With 0x08+0x08 = 0x10, bit 3 carries out, so H is set. With 0x07+0x08 = 0x0F it does not. For
// ADCA 0x0F+0x00 with carry in, the incoming carry alone pushes bit 3 over, giving 0x10 with H
// set. 0x80+0x80 gives 0x00 with V and C set but H clear.
TEST(Motorola6800, AddSetsHalfCarryFromBitThree) {
  struct Case {
    uint8_t Opcode, A, M;
    bool CarryIn;
    uint8_t Result;
    bool H, N, Z, V, C;
  } cases[] = {
      {0x8B, 0x08, 0x08, false, 0x10, true, false, false, false, false},   // ADDA
      {0x8B, 0x07, 0x08, false, 0x0F, false, false, false, false, false},
      {0x8B, 0x7F, 0x01, false, 0x80, true, true, false, true, false},
      {0x8B, 0xFF, 0x01, false, 0x00, true, false, true, false, true},
      {0x8B, 0x80, 0x80, false, 0x00, false, false, true, true, true},
      {0x89, 0x07, 0x08, true, 0x10, true, false, false, false, false},    // ADCA with carry
      {0x89, 0x0F, 0x00, true, 0x10, true, false, false, false, false},
      {0x89, 0x0E, 0x00, true, 0x0F, false, false, false, false, false},
      {0xC9, 0x7F, 0x00, true, 0x80, true, true, false, true, false},      // ADCB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Opcode) + " " + std::to_string(c.A) + "+" + std::to_string(c.M));
    TM6800Rig rig({c.Opcode, c.M});
    // Both accumulators get the operand, so the ADCB case (0xC9) can use the same setup and read
    // its result from B.
    rig.Cpu->A = rig.Cpu->B = c.A;
    rig.Cpu->C = c.CarryIn;
    rig.Cpu->Step();
    EXPECT_EQ(c.Opcode == 0xC9 ? rig.Cpu->B : rig.Cpu->A, c.Result);
    EXPECT_EQ(rig.Cpu->H, c.H);
    EXPECT_EQ(rig.Cpu->N, c.N);
    EXPECT_EQ(rig.Cpu->Z, c.Z);
    EXPECT_EQ(rig.Cpu->V, c.V);
    EXPECT_EQ(rig.Cpu->C, c.C);
  }
}

// H is preset and must still be set afterwards. 0x80-0x01 = 0x7F crosses the sign, so V is set.
// 0x00-0x01 borrows, so C is set. For CMPA the expected result is the unchanged A.
TEST(Motorola6800, SubtractAndCompareBorrowAndKeepH) {
  struct Case {
    uint8_t Opcode, A, M;
    bool CarryIn;
    uint8_t Result;
    bool N, Z, V, C;
  } cases[] = {
      {0x80, 0x10, 0x01, false, 0x0F, false, false, false, false},  // SUBA
      {0x80, 0x00, 0x01, false, 0xFF, true, false, false, true},
      {0x80, 0x80, 0x01, false, 0x7F, false, false, true, false},
      {0x82, 0x10, 0x0F, true, 0x00, false, true, false, false},    // SBCA
      {0x82, 0x00, 0x00, true, 0xFF, true, false, false, true},
      {0x81, 0x05, 0x05, false, 0x05, false, true, false, false},   // CMPA leaves A
      {0x81, 0x05, 0x06, false, 0x05, true, false, false, true},
  };
  for (const Case& c : cases) {
    TM6800Rig rig({c.Opcode, c.M});
    rig.Cpu->A = c.A;
    rig.Cpu->C = c.CarryIn;
    rig.Cpu->H = true;
    rig.Cpu->Step();
    EXPECT_EQ(rig.Cpu->A, c.Result);
    EXPECT_EQ(rig.Cpu->N, c.N);
    EXPECT_EQ(rig.Cpu->Z, c.Z);
    EXPECT_EQ(rig.Cpu->V, c.V);
    EXPECT_EQ(rig.Cpu->C, c.C);
    EXPECT_TRUE(rig.Cpu->H);
  }
}

// For 0x15+0x27 = 0x3C, DAA adds 6 to get 0x42. For 0x99+0x99 = 0x132, ADDA leaves 0x32 with H and
// C set. DAA then adds 0x66 to give 0x98 and keeps C.
TEST(Motorola6800, DecimalAdjustAfterAddition) {
  struct Case {
    uint8_t A, M, Result;
    bool C;
  } cases[] = {
      {0x15, 0x27, 0x42, false}, {0x09, 0x01, 0x10, false}, {0x99, 0x01, 0x00, true},
      {0x50, 0x50, 0x00, true},  {0x99, 0x99, 0x98, true},  {0x45, 0x45, 0x90, false},
      {0x08, 0x08, 0x16, false}, {0x91, 0x10, 0x01, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.A) + "+" + std::to_string(c.M));
    TM6800Rig rig({0x8B, c.M, 0x19});  // ADDA #m; DAA
    rig.Cpu->A = c.A;
    rig.Cpu->Step();
    // H is taken after ADDA, so the test can show that DAA leaves it as the addition set it.
    const bool h = rig.Cpu->H;
    rig.Cpu->Step();
    EXPECT_EQ(rig.Cpu->A, c.Result);
    EXPECT_EQ(rig.Cpu->C, c.C);
    EXPECT_EQ(rig.Cpu->H, h) << "DAA keeps H";
    EXPECT_EQ(rig.Cpu->Z, c.Result == 0);
  }
  // A carry already set forces the high correction.
  TM6800Rig rig({0x19});
  // 0x12 has valid digits and would need no correction, but with C set DAA still adds 0x60 to give
  // 0x72, and C stays set.
  rig.Cpu->A = 0x12;
  rig.Cpu->C = true;
  rig.Cpu->Step();
  EXPECT_EQ(rig.Cpu->A, 0x72);
  EXPECT_TRUE(rig.Cpu->C);
}

// After every shift or rotate, V equals N XOR C. For example, LSRA of 0x01 gives 0 with C=1 and
// N=0, so V=1. ASLA of 0xC0 gives 0x80 with C=1 and N=1, so V=0.
TEST(Motorola6800, ShiftsAndRotatesSetVFromNAndC) {
  struct Case {
    uint8_t Opcode, In;
    bool CarryIn;
    uint8_t Out;
    bool N, C, V;
  } cases[] = {
      {0x44, 0x01, false, 0x00, false, true, true},    // LSRA: N clear, V = C
      {0x44, 0x02, false, 0x01, false, false, false},
      {0x46, 0x01, true, 0x80, true, true, false},     // RORA
      {0x46, 0x00, true, 0x80, true, false, true},
      {0x47, 0x81, false, 0xC0, true, true, false},    // ASRA
      {0x47, 0x80, false, 0xC0, true, false, true},
      {0x48, 0x40, false, 0x80, true, false, true},    // ASLA
      {0x48, 0xC0, false, 0x80, true, true, false},
      {0x48, 0x80, false, 0x00, false, true, true},
      {0x49, 0x40, true, 0x81, true, false, true},     // ROLA
      {0x49, 0x80, false, 0x00, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Opcode) + " " + std::to_string(c.In));
    TM6800Rig rig({c.Opcode});
    rig.Cpu->A = c.In;
    rig.Cpu->C = c.CarryIn;
    rig.Cpu->Step();
    EXPECT_EQ(rig.Cpu->A, c.Out);
    EXPECT_EQ(rig.Cpu->N, c.N);
    EXPECT_EQ(rig.Cpu->C, c.C);
    EXPECT_EQ(rig.Cpu->V, c.V);
  }
  // The memory forms follow the same rule: ROL extended.
  TM6800Rig rig({0x79, 0x30, 0x00});
  rig.Memory[0x3000] = 0x40;
  rig.Cpu->Step();
  EXPECT_EQ(rig.Memory[0x3000], 0x80);
  EXPECT_TRUE(rig.Cpu->V);
  EXPECT_EQ(rig.Cpu->EAR, 0x3000);
}

TEST(Motorola6800, UnaryAndSixteenBitFlags) {
  // The program runs one instruction per Step, in this order. Each register is set just before the
  // step that uses it.
  TM6800Rig rig({0x40, 0x40, 0x4A, 0x5C, 0x8C, 0x12, 0x34, 0x30, 0x35, 0xCE, 0x80, 0x00});
  rig.Cpu->A = 0x80;
  rig.Cpu->Step();  // NEGA of 80h: 80h, V and C set
  EXPECT_EQ(rig.Cpu->A, 0x80);
  EXPECT_TRUE(rig.Cpu->V);
  EXPECT_TRUE(rig.Cpu->C);
  rig.Cpu->A = 0;
  rig.Cpu->Step();  // NEGA of 0: C clear
  EXPECT_FALSE(rig.Cpu->C);
  rig.Cpu->A = 0x80;
  rig.Cpu->Step();  // DECA of 80h overflows
  EXPECT_EQ(rig.Cpu->A, 0x7F);
  EXPECT_TRUE(rig.Cpu->V);
  rig.Cpu->B = 0x7F;
  rig.Cpu->Step();  // INCB of 7Fh overflows
  EXPECT_TRUE(rig.Cpu->V);
  EXPECT_TRUE(rig.Cpu->N);
  rig.Cpu->X = 0x1234;
  rig.Cpu->C = true;
  rig.Cpu->Step();  // CPX #1234h: Z, C untouched
  EXPECT_TRUE(rig.Cpu->Z);
  EXPECT_TRUE(rig.Cpu->C);
  rig.Cpu->Step();  // TSX: X = SP + 1
  EXPECT_EQ(rig.Cpu->X, TM6800Rig::Stack + 1);
  rig.Cpu->X = 0x3000;
  rig.Cpu->Step();  // TXS: SP = X - 1
  EXPECT_EQ(rig.Cpu->SP, 0x2FFF);
  rig.Cpu->Step();  // LDX #8000h
  EXPECT_EQ(rig.Cpu->X, 0x8000);
  // LDX of 0x8000 sets N from bit 15 and clears V.
  EXPECT_TRUE(rig.Cpu->N);
  EXPECT_FALSE(rig.Cpu->V);
}

// PC low, PC high, X low, X high, A, B, CC from the top down; I stays clear.
TEST(Motorola6800, InterruptEntryStacksSevenBytesWithoutSettingI) {
  // The request is taken before the NOP at Origin runs, so the stacked PC is Origin itself. CC
  // reads back with its two top bits set, so C alone gives 0xC1. Pushing from 0x2000 downward
  // leaves SP seven bytes lower.
  TM6800Rig rig({0x01});
  rig.Cpu->A = 0xAA;
  rig.Cpu->B = 0xBB;
  rig.Cpu->X = 0x1234;
  rig.Cpu->C = true;
  rig.Cpu->RequestIRQ();
  rig.Cpu->Step();
  EXPECT_EQ(rig.Cpu->PC, 0x4000);
  EXPECT_FALSE(rig.Cpu->I);
  EXPECT_FALSE(rig.Cpu->IRQRequest);
  EXPECT_EQ(rig.Cpu->SP, TM6800Rig::Stack - 7);
  const uint8_t expected[7] = {0x00, 0x10, 0x34, 0x12, 0xAA, 0xBB, 0xC1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rig.Memory[TM6800Rig::Stack - i], expected[i]) << i;
  // RTI takes everything back.
  rig.Load({0x3B}, 0x4000);
  // These registers are cleared so that every value RTI restores must come from the stack.
  rig.Cpu->A = rig.Cpu->B = 0;
  rig.Cpu->X = 0;
  rig.Cpu->C = false;
  rig.Cpu->Step();
  EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin);
  EXPECT_EQ(rig.Cpu->X, 0x1234);
  EXPECT_EQ(rig.Cpu->A, 0xAA);
  EXPECT_EQ(rig.Cpu->B, 0xBB);
  EXPECT_TRUE(rig.Cpu->C);
  EXPECT_EQ(rig.Cpu->SP, TM6800Rig::Stack);
  // With I set the request waits.
  rig.Cpu->I = true;
  rig.Cpu->RequestIRQ();
  rig.Cpu->Step();
  EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin + 1);
  EXPECT_TRUE(rig.Cpu->IRQRequest);
}

namespace {

// A firmware call served by the hook: "SWI; 17h" skips the byte and answers in A.
struct TDiskHook {
  int Calls = 0;
  // Call runs from OnSwi with PC already past the SWI opcode. If the next byte is not 0x17, it
  // returns without touching proceed, and the SWI goes on to stack as usual. Otherwise it skips
  // the byte, answers 0 in A, charges 1000 tacts and sets proceed to false so nothing is stacked.
  void Call(TMotorola6800& cpu, bool& proceed) {
    ++Calls;
    if (OnReadByte(cpu.PC) != 0x17) return;
    ++cpu.PC;
    cpu.A = 0;
    cpu.AddTacts(1000);
    proceed = false;
  }
  TM6800Rig* Rig = nullptr;
  uint8_t OnReadByte(uint16_t address) { return Rig->Memory[address]; }
};

}  // namespace

TEST(Motorola6800, SwiHookServesTheDiskCallAndOtherwiseStacks) {
  TM6800Rig rig({0x3F, 0x17, 0x01, 0x3F, 0x44});
  TDiskHook hook;
  hook.Rig = &rig;
  rig.Cpu->OnSwi.Bind<&TDiskHook::Call>(&hook);
  rig.Cpu->A = 2;
  EXPECT_EQ(rig.Cpu->Step(), 1012);
  EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin + 2);
  EXPECT_EQ(rig.Cpu->A, 0);
  EXPECT_TRUE(rig.Cpu->I);
  EXPECT_EQ(rig.Cpu->SP, TM6800Rig::Stack) << "nothing stacked";
  rig.Cpu->I = false;
  rig.Cpu->Step();  // NOP
  rig.Cpu->Step();  // an ordinary SWI
  EXPECT_EQ(hook.Calls, 2);
  EXPECT_EQ(rig.Cpu->PC, 0x5000);
  EXPECT_TRUE(rig.Cpu->I);
  EXPECT_EQ(rig.Cpu->SP, TM6800Rig::Stack - 7);
  // The second SWI sits at Origin+3, so its return address is 0x1004, and 0x04 is the low byte at
  // the top of the stack.
  EXPECT_EQ(rig.Memory[TM6800Rig::Stack], 0x04) << "the return address is after the SWI";
  EXPECT_EQ(rig.Memory[TM6800Rig::Stack - 6] & 0x10, 0) << "CC stacked with I as it was";
}

TEST(Motorola6800, WaiConsumesTheSliceAndWakesWithISet) {
  TM6800Rig rig({0x3E, 0x4C});
  // WAI uses up the whole slice, so LocalTacts lands exactly on the 100 that was asked for.
  rig.Cpu->Execute(100);
  EXPECT_TRUE(rig.Cpu->AfterWAI);
  EXPECT_TRUE(rig.Cpu->I);
  EXPECT_EQ(rig.Cpu->LocalTacts, 100);
  EXPECT_EQ(rig.Cpu->SP, TM6800Rig::Stack) << "WAI stacks nothing";
  rig.Cpu->Execute(200);
  EXPECT_EQ(rig.Cpu->LocalTacts, 200) << "still waiting";
  rig.Cpu->RequestIRQ();
  // Once the request arrives, the waiting ends. INCA at Origin+1 then runs and sets A to 1. The
  // request stays pending because WAI set I.
  rig.Cpu->Execute(202);
  EXPECT_FALSE(rig.Cpu->AfterWAI);
  EXPECT_EQ(rig.Cpu->A, 1) << "execution went on after the WAI";
  EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin + 2);
  EXPECT_TRUE(rig.Cpu->IRQRequest) << "pending until I is cleared";
}

TEST(Motorola6800, ResetAndStateRoundTrip) {
  TM6800Rig rig;
  EXPECT_EQ(rig.Cpu->PC, TM6800Rig::Origin);
  // The reset vector at 0xFFFE sends PC to Origin. SetCC(0x3F) reads back as 0xFF because CC()
  // always reports its two top bits set, as the 0xC0 after reset shows.
  EXPECT_EQ(rig.Cpu->CC(), 0xC0);
  rig.Cpu->SetCC(0x3F);
  EXPECT_EQ(rig.Cpu->CC(), 0xFF);
  rig.Cpu->A = 1;
  rig.Cpu->B = 2;
  rig.Cpu->X = 0x3456;
  rig.Cpu->SP = 0x789A;
  rig.Cpu->PC = 0xBCDE;
  rig.Cpu->EAR = 0x1111;
  rig.Cpu->AfterWAI = true;
  rig.Cpu->IRQRequest = true;
  rig.Cpu->LocalTacts = 77;
  // Every field gets a distinct non-default value. Each format then loads into a fresh rig, so any
  // field that is not restored keeps a visibly different reset value.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    TMemoryStream stream;
    if (binary) {
      TQrBinaryWriter writer(&stream);
      rig.Cpu->SaveState(writer);
    } else {
      TQrTextWriter writer(&stream);
      rig.Cpu->SaveState(writer);
    }
    TMemoryStream in(stream.Bytes());
    std::unique_ptr<TQrReader> reader;
    if (binary)
      reader = std::make_unique<TQrGroupBinaryReader>(&in);
    else
      reader = std::make_unique<TQrGroupTextReader>(&in);
    TM6800Rig copy;
    copy.Cpu->LoadState(*reader);
    EXPECT_EQ(copy.Cpu->CC(), 0xFF);
    EXPECT_EQ(copy.Cpu->A, 1);
    EXPECT_EQ(copy.Cpu->B, 2);
    EXPECT_EQ(copy.Cpu->X, 0x3456);
    EXPECT_EQ(copy.Cpu->SP, 0x789A);
    EXPECT_EQ(copy.Cpu->PC, 0xBCDE);
    EXPECT_EQ(copy.Cpu->EAR, 0x1111);
    EXPECT_TRUE(copy.Cpu->AfterWAI);
    EXPECT_TRUE(copy.Cpu->IRQRequest);
    EXPECT_EQ(copy.Cpu->LocalTacts, 77);
  }
}
