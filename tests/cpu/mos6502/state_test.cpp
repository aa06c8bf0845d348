// Saving the 6502 inside the decimal part of the functional test and loading it into
// a fresh machine must continue to the same end at the same tact.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "cpu/mos6502/mos6502.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "harness/bare_6502.h"
#include "tests/support/test_paths.h"

namespace {

// Loads the image and sets PC to the test's start, without running.
std::unique_ptr<TBare6502> StartFunctionalTest() {
  auto machine = std::make_unique<TBare6502>();
  machine->Load(ReadTestData("cpu/6502/6502_functional_test.bin"), 0x0000);
  machine->Processor->PC = 0x0400;
  return machine;
}

// Joins the registers and TotalTacts into one string, so a single comparison covers both state and
// time.
std::string Registers(const TMOS6502& cpu) {
  return IntToHex(cpu.PC, 4) + " " + IntToHex(cpu.A, 2) + IntToHex(cpu.X, 2) + IntToHex(cpu.Y, 2) +
         IntToHex(cpu.P, 2) + IntToHex(cpu.S, 2) + " " + std::to_string(cpu.TotalTacts());
}

}  // namespace

TEST(MOS6502State, RoundTripMidProgramContinuesToTheSameEnd) {
  std::unique_ptr<TBare6502> original = StartFunctionalTest();
  // The run stops on the tact limit, partway through the program.
  TBare6502::TResult paused = original->Run(std::nullopt, 90'000'000);
  ASSERT_EQ(paused.Reason, TBare6502::TStop::TactLimit) << "the pause lands mid-program";
  EXPECT_TRUE(original->Processor->P & TMOS6502::FlagD) << "inside the decimal-mode test";
  std::string at_pause = Registers(*original->Processor);

  TMemoryStream text, binary;
  {
    TQrTextWriter writer(&text);
    original->SaveState(writer);
  }
  {
    TQrBinaryWriter writer(&binary);
    original->SaveState(writer);
  }
  // The original's own run from the pause gives the end point and tact count each restored copy
  // must match.
  TBare6502::TResult expected = original->Run(std::nullopt, 200'000'000);
  ASSERT_EQ(IntToHex(expected.PC, 4), "3469");

  for (bool is_text : {true, false}) {
    SCOPED_TRACE(is_text ? "text" : "binary");
    TMemoryStream in((is_text ? text : binary).Bytes());
    std::unique_ptr<TQrReader> reader;
    if (is_text) reader = std::make_unique<TQrGroupTextReader>(&in);
    else reader = std::make_unique<TQrGroupBinaryReader>(&in);
    TBare6502 copy;
    // A preset A that differs from the saved one shows whether LoadState really writes A.
    copy.Processor->A = 0x5A;  // overwritten by the load
    copy.LoadState(*reader);
    EXPECT_EQ(Registers(*copy.Processor), at_pause);
    TBare6502::TResult result = copy.Run(std::nullopt, 200'000'000);
    EXPECT_EQ(result.Reason, TBare6502::TStop::SelfJump);
    EXPECT_EQ(IntToHex(result.PC, 4), "3469");
    EXPECT_EQ(result.Tacts, expected.Tacts);
  }
}

// The processor's keys follow the tact counters, in this order.
TEST(MOS6502State, KeysInOrder) {
  TBare6502 machine;
  TMOS6502& cpu = *machine.Processor;
  cpu.A = 1, cpu.P = 0xA5, cpu.X = 3, cpu.Y = 4, cpu.S = 0xF0, cpu.PC = 0xC000;
  TMemoryStream out;
  {
    TQrTextWriter writer(&out);
    cpu.SaveState(writer);
  }
  std::istringstream lines(out.Text());
  std::string line, keys;
  while (std::getline(lines, line)) keys += Trim(line.substr(0, line.find('='))) + " ";
  EXPECT_EQ(keys,
            "LocalTacts GlobalTacts TimerCounter0 TimerCounter1 TimerCounter2 TimerCounter3 TimerCounter4 "
            "TimerCounter5 TimerCounter6 TimerCounter7 A P X Y S PC ");
  // Values are written in decimal with CRLF line ends: P A5h is 165 and PC C000h is 49152.
  EXPECT_NE(out.Text().find("P = 165\r\n"), std::string::npos);
  EXPECT_NE(out.Text().find("PC = 49152\r\n"), std::string::npos);
}
