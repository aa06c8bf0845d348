// A machine saved in the middle of a test program and loaded into a fresh
// one finishes exactly as the uninterrupted run.
#include <gtest/gtest.h>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "i8080/cpm_machine_8080.h"
#include "i8080/intel8080.h"
#include "tests/test_paths.h"

namespace {

// Far more tacts than CPUTEST needs to finish, as the reference run asserts.
constexpr uint64_t Limit = 1'000'000'000;
constexpr uint64_t Midway = 100'000'001;  // inside CPUTEST, not on a slice boundary

// Runs CPUTEST three ways: straight through; stopped at Midway and saved with TWriter; and read
// back with TReader into a fresh machine. The fresh machine must end with the same console text
// and tact count as the straight run.
template <class TWriter, class TReader>
void CheckRoundTrip() {
  std::vector<uint8_t> program = ReadTestData("cpu/i8080/CPUTEST.COM");
  TCpmMachine8080 reference;
  reference.Load(program);
  reference.Run(Limit);
  ASSERT_TRUE(reference.Finished);

  TCpmMachine8080 first;
  first.Load(program);
  first.Run(Midway);
  ASSERT_FALSE(first.Finished);
  TMemoryStream saved;
  {
    TWriter writer(&saved);
    first.SaveState(writer);
  }

  TCpmMachine8080 second;
  TMemoryStream input(saved.Bytes());
  TReader reader(&input);
  second.LoadState(reader);
  // The loaded machine must match before it runs on, so a field the document missed shows up here
  // rather than as a late divergence.
  EXPECT_EQ(second.Processor->TotalTacts(), first.Processor->TotalTacts());
  EXPECT_EQ(second.Processor->PC, first.Processor->PC);
  EXPECT_EQ(second.Processor->GetPSW(), first.Processor->GetPSW());
  EXPECT_EQ(second.Processor->GetHL(), first.Processor->GetHL());
  EXPECT_EQ(second.Processor->SP, first.Processor->SP);
  EXPECT_EQ(second.Console, first.Console);

  second.Run(Limit);
  EXPECT_TRUE(second.Finished);
  EXPECT_EQ(second.Console, reference.Console);
  EXPECT_EQ(second.Tacts(), reference.Tacts());
}

}  // namespace

TEST(Intel8080State, TextDocumentRoundTrip) { CheckRoundTrip<TQrTextWriter, TQrGroupTextReader>(); }

TEST(Intel8080State, BinaryDocumentRoundTrip) { CheckRoundTrip<TQrBinaryWriter, TQrGroupBinaryReader>(); }

// The text document writes each value in decimal on a "key = value" line ending in CR LF. A 0x12
// is 18, F 0xD7 is 215, B 0x34 is 52, C 0x56 is 86 and PC 0xF800 is 63488.
TEST(Intel8080State, KeysAndMissingKeys) {
  TIntel8080 cpu(nullptr, "Processor");
  cpu.Reset();
  cpu.A = 0x12;
  cpu.SetF(0xD7);
  cpu.SetBC(0x3456);
  cpu.SP = 0xFFF0;
  cpu.PC = 0xF800;
  cpu.InterruptFlag = true;
  TMemoryStream out;
  TQrTextWriter writer(&out);
  cpu.SaveState(writer);
  EXPECT_NE(out.Text().find("TimerCounter7 = 0\r\nA = 18\r\nF = 215\r\nB = 52\r\nC = 86\r\n"), std::string::npos)
      << out.Text();
  EXPECT_NE(out.Text().find("PC = 63488\r\nInterruptFlag = 1\r\nStackFlag = 0\r\n"), std::string::npos)
      << out.Text();

  // Keys absent from a document leave the current values.
  std::string partial = "A = 99\r\n";
  TMemoryStream in(partial.data(), partial.size());
  TQrGroupTextReader reader(&in);
  cpu.LoadState(reader);
  EXPECT_EQ(cpu.A, 99);
  // F, PC and InterruptFlag are not in the document, so they keep the values set above.
  EXPECT_EQ(cpu.GetF(), 0xD7);
  EXPECT_EQ(cpu.PC, 0xF800);
  EXPECT_TRUE(cpu.InterruptFlag);
}
