// A Z80 program saved mid-run and loaded into a fresh machine goes on to the
// same result; the processor's state keys come in their documented order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "harness/cpm_z80.h"
#include "tests/support/test_paths.h"

namespace {

// Selects the matching writer and reader pair.
enum class TFormat { Text, Binary };

// Serializes the whole machine into a memory stream and returns its bytes.
std::vector<uint8_t> SaveMachine(TCpmZ80& machine, TFormat format) {
  TMemoryStream stream;
  if (format == TFormat::Text) {
    TQrTextWriter writer(&stream);
    machine.SaveState(writer);
  } else {
    TQrBinaryWriter writer(&stream);
    machine.SaveState(writer);
  }
  return stream.Bytes();
}

// The document must be read with the same format it was saved in.
void LoadMachine(TCpmZ80& machine, const std::vector<uint8_t>& document, TFormat format) {
  TMemoryStream stream(document);
  if (format == TFormat::Text) {
    TQrGroupTextReader reader(&stream);
    machine.LoadState(reader);
  } else {
    TQrGroupBinaryReader reader(&stream);
    machine.LoadState(reader);
  }
}

// A text fingerprint of every register, the mode, the flags and TotalTacts, used to compare
// machines as a whole.
std::string Registers(TZilog80& cpu) {
  std::ostringstream text;
  text << std::hex << cpu.GetAF() << ' ' << cpu.GetBC() << ' ' << cpu.DE << ' ' << cpu.HL << ' ' << cpu.AF1 << ' '
       << cpu.BC1 << ' ' << cpu.DE1 << ' ' << cpu.HL1 << ' ' << cpu.IX << ' ' << cpu.IY << ' ' << cpu.SP << ' '
       << cpu.PC << ' ' << int(cpu.I) << ' ' << int(cpu.GetR()) << ' ' << cpu.IFF1 << cpu.IFF2 << int(cpu.IM) << ' '
       << std::dec << cpu.TotalTacts();
  return text.str();
}

}  // namespace

// A straight run to StopAt is the reference. A second machine runs to SaveAt and is saved; a fresh
// third one loads that state and runs on to StopAt.
TEST(Z80State, ResumedRunMatchesUninterruptedRun) {
  struct Case {
    const char* Program;
    uint64_t SaveAt, StopAt;  // total tacts
  } cases[] = {
      {"prelim.com", 4000, UINT64_MAX},               // runs to its end
      {"zexdoc.com", 20'000'000, 40'000'000},          // stops in the middle of a group
  };
  for (auto& c : cases) {
    auto program = ReadTestData(std::string("cpu/z80/") + c.Program);
    ASSERT_FALSE(program.empty());
    TCpmZ80 straight;
    straight.Load(program);
    straight.Run(c.StopAt);
    for (TFormat format : {TFormat::Text, TFormat::Binary}) {
      SCOPED_TRACE(std::string(c.Program) + (format == TFormat::Text ? " text" : " binary"));
      TCpmZ80 first;
      first.Load(program);
      // Run must not report the program finished before the save point.
      ASSERT_FALSE(first.Run(c.SaveAt));
      std::vector<uint8_t> document = SaveMachine(first, format);

      TCpmZ80 second;
      // The fresh machine must differ first; otherwise equality after loading would prove nothing.
      ASSERT_NE(Registers(*second.Processor), Registers(*first.Processor));
      LoadMachine(second, document, format);
      EXPECT_EQ(Registers(*second.Processor), Registers(*first.Processor));
      second.Run(c.StopAt);

      EXPECT_EQ(second.Finished, straight.Finished);
      EXPECT_EQ(second.FinishTacts, straight.FinishTacts);
      // Console output split across the save must join to the straight run's output.
      EXPECT_EQ(first.Console + second.Console, straight.Console);
      // A finished program idles in a HALT whose length depends on the slice.
      if (!straight.Finished) {
        EXPECT_EQ(Registers(*second.Processor), Registers(*straight.Processor));
      }
      // Compares the whole 64 KiB.
      EXPECT_EQ(std::memcmp(second.Memory->Data(), straight.Memory->Data(), 0x10000), 0);
    }
    // The UINT64_MAX case must reach its end and print its closing line.
    if (c.StopAt == UINT64_MAX) {
      EXPECT_TRUE(straight.Finished);
      EXPECT_NE(straight.Console.find("Preliminary tests complete"), std::string::npos);
    }
  }
}

TEST(Z80State, KeysInOrder) {
  TZilog80 cpu(nullptr, "Processor");
  cpu.Reset();
  TMemoryStream stream;
  TQrTextWriter writer(&stream);
  cpu.SaveState(writer);
  std::vector<std::string> keys;
  std::istringstream lines(stream.Text());
  std::string line;
  while (std::getline(lines, line)) keys.push_back(line.substr(0, line.find(" = ")));
  const std::vector<std::string> expected = {
      "LocalTacts", "GlobalTacts", "TimerCounter0", "TimerCounter1", "TimerCounter2", "TimerCounter3",
      "TimerCounter4", "TimerCounter5", "TimerCounter6", "TimerCounter7", "FS", "FZ", "F5", "FH", "F3", "FPV", "FN",
      "FC", "A", "HL", "B", "C", "DE", "AF1", "HL1", "BC1", "DE1", "IX", "IY", "ID", "SP", "PC", "I", "R", "RC",
      "IFF1", "IFF2", "IM"};
  EXPECT_EQ(keys, expected);
}

// Only A and IM are given: PC keeps 1234h, and IM 7 is refused, so IM stays 1.
TEST(Z80State, MissingKeysKeepValuesAndBadModeIsRefused) {
  TZilog80 cpu(nullptr, "Processor");
  cpu.Reset();
  cpu.PC = 0x1234;
  cpu.IM = 1;
  std::string text = "A = 66\r\nIM = 7\r\n";
  TMemoryStream stream(text.data(), text.size());
  TQrGroupTextReader reader(&stream);
  cpu.LoadState(reader);
  EXPECT_EQ(cpu.A, 66);
  EXPECT_EQ(cpu.PC, 0x1234);
  EXPECT_EQ(cpu.IM, 1);
}
