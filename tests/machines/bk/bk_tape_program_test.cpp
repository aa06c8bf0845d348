// A BASIC program saved with CSAVE, exported as T3 and read back with
// CLOAD into a fresh machine through the tape signal; then, with the tape
// trap on, the same CLOAD reads a BIN file of that name ("AB.COD", BASIC's
// name without the padding) from the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "chips/tape/tape.h"
#include "framework/file_formats.h"
#include "framework/stream.h"
#include "tests/machines/bk/bk_test_support.h"

namespace {

bool ListsTheProgram(TBKBench& bench) {
  bench.Type("LIST\n");
  bench.Run(30);
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  const auto list = std::find(lines.begin(), lines.end(), "LIST");
  return list != lines.end() && list + 2 < lines.end() && *(list + 1) == "10 PRINT 5" && *(list + 2) == "20 END";
}

}  // namespace

TEST(BK0010Tape, CsaveExportAndCloadBack) {
  const std::string dir = UniqueTempDir("bk_tape_program");
  {
    TBKBench bench(BK001001);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.RunUntil("Ok", 300));
    bench.Type("10 PRINT 5\n20 END\n");
    TTape* tape = bench.Machine->Tape();
    tape->StartRecording();
    bench.Type("CSAVE\"AB\"\n");
    bench.Run(1500);
    tape->Stop();
    EXPECT_GT(tape->Length, 44100) << JoinBKLines(bench.Machine->ScreenText());
    bench.Emulator->Document.Save(dir + "program.t3", Exporters().IndexOf("TExporterT3"));
  }
  uint16_t address = 0, length = 0;
  std::vector<uint8_t> program;
  {
    TBKBench fresh(BK001001);
    ASSERT_NE(fresh.Machine, nullptr);
    fresh.Machine->TapeTrap = false;
    ASSERT_TRUE(fresh.RunUntil("Ok", 300));
    ASSERT_TRUE(fresh.Emulator->OpenDocument(dir + "program.t3", -1));
    TTape* tape = fresh.Machine->Tape();
    fresh.Type("CLOAD\"AB\"");
    // The tape starts with the command, as a user presses PLAY.
    tape->RewindToStart();
    tape->Play();
    fresh.Type("\n");
    fresh.Run(1500);
    EXPECT_TRUE(ListsTheProgram(fresh)) << JoinBKLines(fresh.Machine->ScreenText());
    // What the monitor read: its address and length words.
    const uint8_t* memory = fresh.Machine->Memory()->Data();
    address = static_cast<uint16_t>(memory[0264] | memory[0265] << 8);
    length = static_cast<uint16_t>(memory[0266] | memory[0267] << 8);
    ASSERT_GT(length, 0);
    ASSERT_LT(address + length, 0100000);
    program.assign(memory + address, memory + address + length);
  }
  std::vector<uint8_t> bin = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  bin.insert(bin.end(), program.begin(), program.end());
  WriteWholeFile(dir + "AB.COD", bin.data(), bin.size());
  TBKBench trapped(BK001001);
  ASSERT_NE(trapped.Machine, nullptr);
  trapped.Machine->TapeFolder = dir;
  ASSERT_TRUE(trapped.RunUntil("Ok", 300));
  trapped.Type("CLOAD\"AB\"\n");
  trapped.Run(50);
  EXPECT_EQ(trapped.Machine->LastTapeRequest, "AB    .COD");
  EXPECT_TRUE(ListsTheProgram(trapped)) << JoinBKLines(trapped.Machine->ScreenText());
  std::filesystem::remove_all(dir);
}
