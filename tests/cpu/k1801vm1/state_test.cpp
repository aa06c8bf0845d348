// The processor's saved state: a trap raised by the last instruction
// before a save is still taken after the load, from text and binary
// documents alike, and older documents without the request keys load with
// nothing pending.
#include <gtest/gtest.h>

#include <memory>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "harness/bare_vm1.h"

namespace {

// 01000: MOV #10,R2; 01004: TRAP 0; SOB R2,01004; HALT
// 02000 (TRAP handler): ADD R2,R1; INC R3; RTI
void LoadProgram(TBareVM1& machine) {
  machine.Load({0302, 025, 010, 0, 0, 0211, 0202, 0176, 0, 0}, 01000);
  machine.Load({0201, 0140, 0203, 012, 02, 0}, 02000);
  machine.Load({0, 04, 0, 0}, 034);  // vector 034: 02000, PSW 0
  machine.Processor->SetPSW(0);
  machine.Processor->SetSP(0700);
  machine.Processor->SetPC(01000);
}

std::string Outcome(TBareVM1& machine) {
  TBareVM1::TResult result = machine.Run(0, 1'000'000);
  const TK1801VM1& cpu = *machine.Processor;
  return std::string(BareVM1StopText(result.Reason)) + " at " + std::to_string(result.PC) + " R1=" +
         std::to_string(cpu.R[1]) + " R3=" + std::to_string(cpu.R[3]) + " tacts=" + std::to_string(result.Tacts);
}

}  // namespace

// The straight run gives the expected outcome, including its tact count, that the saved and
// reloaded machines must reproduce exactly.
TEST(K1801VM1State, ATrapPendingAtTheSaveIsTakenAfterTheLoad) {
  TBareVM1 straight;
  LoadProgram(straight);
  std::string expected = Outcome(straight);
  // The tacts part is cut off because only the other fields are pinned here. PC is printed in
  // decimal, so 520 is octal 01010. R2 starts at octal 10 = 8 and each handler adds it before SOB
  // counts it down, so R1 = 8+7+…+1 = 36 and R3 = 8 handler entries.
  EXPECT_EQ(expected.substr(0, expected.find(" tacts")), "HALT at 520 R1=36 R3=8") << "eight traps at 01004, 8+7+...+1, HALT at 01010";

  TBareVM1 original;
  LoadProgram(original);
  // Up to the third TRAP, which has run but not yet been taken.
  int traps = 0;
  // at_trap is read before the step because PC has moved on once the TRAP has run.
  // Execute(LocalTacts + 1) runs a single instruction, so the loop stops right after the third
  // TRAP executes and before its entry is taken.
  while (traps < 3) {
    bool at_trap = original.Processor->GetPC() == 01004;
    original.Processor->Execute(original.Processor->LocalTacts + 1);
    if (at_trap) ++traps;
  }
  ASSERT_EQ(original.Processor->Pending, TK1801VM1::PendingTRAP);

  TMemoryStream text, binary;
  {
    TQrTextWriter writer(&text);
    original.SaveState(writer);
  }
  {
    TQrBinaryWriter writer(&binary);
    original.SaveState(writer);
  }
  // Saving must not disturb the machine: the original still finishes exactly like the straight
  // run, tacts included.
  EXPECT_EQ(Outcome(original), expected);

  // Each format is loaded into a fresh machine. The pending TRAP must come back, and the copy must
  // then end with the same registers, PC and tacts.
  for (bool is_text : {true, false}) {
    SCOPED_TRACE(is_text ? "text" : "binary");
    TMemoryStream in((is_text ? text : binary).Bytes());
    std::unique_ptr<TQrReader> reader;
    if (is_text)
      reader = std::make_unique<TQrGroupTextReader>(&in);
    else
      reader = std::make_unique<TQrGroupBinaryReader>(&in);
    TBareVM1 copy;
    copy.LoadState(*reader);
    EXPECT_EQ(copy.Processor->Pending, TK1801VM1::PendingTRAP);
    EXPECT_EQ(Outcome(copy), expected);
  }
}

TEST(K1801VM1State, RegistersPswAndRequestsRoundTripAndOldDocumentsHaveNothingPending) {
  TBareVM1 machine;
  TK1801VM1& cpu = *machine.Processor;
  // Adding 0100001 + i sets bit 15 and gives each register a different low part, so a dropped high
  // byte or swapped registers would show.
  for (int i = 0; i < 8; ++i) cpu.R[i] = static_cast<uint16_t>(0100001 + i);
  cpu.SetPSW(0357);
  cpu.WaitInterrupt = true;
  cpu.RequestVectored(0300);
  // OR-ing adds EMT beside the vectored request, so two request bits must survive together along
  // with the vector.
  cpu.Pending |= TK1801VM1::PendingEMT;
  TMemoryStream stream;
  {
    TQrBinaryWriter writer(&stream);
    machine.SaveState(writer);
  }
  TMemoryStream in(stream.Bytes());
  TQrGroupBinaryReader reader(&in);
  TBareVM1 copy;
  copy.LoadState(reader);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(copy.Processor->R[i], 0100001 + i);
  EXPECT_EQ(copy.Processor->GetPSW(), 0357);
  EXPECT_TRUE(copy.Processor->WaitInterrupt);
  EXPECT_EQ(copy.Processor->Pending, TK1801VM1::PendingVectored | TK1801VM1::PendingEMT);
  EXPECT_EQ(copy.Processor->Vector, 0300u);

  // A document of the processor written before "Pending" and "Vector" existed.
  TMemoryStream old_stream;
  {
    TQrTextWriter writer(&old_stream);
    writer.WriteWord("PC", 01234);
    writer.WriteWord("PSW", 0);
  }
  TMemoryStream old_in(old_stream.Bytes());
  TQrGroupTextReader old_reader(&old_in);
  cpu.LoadState(old_reader);
  EXPECT_EQ(cpu.GetPC(), 01234);
  EXPECT_EQ(cpu.Pending, 0u);
  EXPECT_EQ(cpu.Vector, 0u);
}

// Pending of -1 has every bit set and comes back as PendingMask alone. The vector loses its high
// part and keeps 0300. PSW 0177777 keeps its low eight bits, 0377.
TEST(K1801VM1State, ValuesOutOfRangeAreBroughtIntoRange) {
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    writer.WriteInteger("Pending", -1);
    writer.WriteInteger("Vector", 0x7FFF0000 + 0300);
    writer.WriteWord("PSW", 0177777);
  }
  TMemoryStream in(stream.Bytes());
  TQrGroupTextReader reader(&in);
  TBareVM1 machine;
  machine.Processor->LoadState(reader);
  EXPECT_EQ(machine.Processor->Pending, uint32_t{TK1801VM1::PendingMask});
  EXPECT_EQ(machine.Processor->Vector, 0300u);
  EXPECT_EQ(machine.Processor->GetPSW(), 0377) << "the PSW keeps only its own bits";
}
