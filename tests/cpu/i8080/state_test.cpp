// A machine saved in the middle of a test program and loaded into a fresh
// one finishes exactly as the uninterrupted run.
#include <gtest/gtest.h>

#include <memory>

#include "cpu/i8080/intel8080.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "harness/cpm_machine_8080.h"
#include "tests/support/test_paths.h"

namespace {

constexpr uint64_t Limit = 1'000'000'000;
// Stops fall between slice boundaries and between the program's phases.
constexpr uint64_t FirstStop = 1'000'003;
constexpr uint64_t StopDistance = 23'456'789;

struct TReference {
  std::string Console;
  uint64_t Tacts = 0;
};

// The uninterrupted run, shared by both document kinds.
const TReference& Reference() {
  static const TReference reference = [] {
    TCpmMachine8080 machine;
    machine.Load(ReadTestData("cpu/i8080/CPUTEST.COM"));
    machine.Run(Limit);
    EXPECT_TRUE(machine.Finished);
    return TReference{machine.Console, machine.Tacts()};
  }();
  return reference;
}

template <class TWriter>
std::vector<uint8_t> Save(TCpmMachine8080& machine) {
  TMemoryStream stream;
  {
    TWriter writer(&stream);
    machine.SaveState(writer);
  }
  return stream.Bytes();
}

// The program moves from machine to fresh machine through a document at
// several odd tact counts, then must finish as the uninterrupted run did.
template <class TWriter, class TReader>
void CheckRoundTrip() {
  auto machine = std::make_unique<TCpmMachine8080>();
  machine->Load(ReadTestData("cpu/i8080/CPUTEST.COM"));
  for (uint64_t stop = FirstStop; stop < Reference().Tacts; stop += StopDistance) {
    machine->Run(stop);
    ASSERT_FALSE(machine->Finished);
    std::vector<uint8_t> saved = Save<TWriter>(*machine);
    auto next = std::make_unique<TCpmMachine8080>();
    TMemoryStream input(saved);
    TReader reader(&input);
    next->LoadState(reader);
    // Saving the loaded machine again gives the same document: every key came back.
    EXPECT_TRUE(Save<TWriter>(*next) == saved) << "at " << stop;
    EXPECT_EQ(next->Processor->GetPSW(), machine->Processor->GetPSW()) << "at " << stop;
    machine = std::move(next);
  }
  machine->Run(Limit);
  EXPECT_TRUE(machine->Finished);
  EXPECT_EQ(machine->Console, Reference().Console);
  EXPECT_EQ(machine->Tacts(), Reference().Tacts);
}

}  // namespace

TEST(Intel8080State, TextDocumentRoundTrip) { CheckRoundTrip<TQrTextWriter, TQrGroupTextReader>(); }

TEST(Intel8080State, BinaryDocumentRoundTrip) { CheckRoundTrip<TQrBinaryWriter, TQrGroupBinaryReader>(); }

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
  EXPECT_EQ(cpu.GetF(), 0xD7);
  EXPECT_EQ(cpu.PC, 0xF800);
  EXPECT_TRUE(cpu.InterruptFlag);
}
