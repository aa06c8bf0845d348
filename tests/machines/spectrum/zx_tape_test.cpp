// A BASIC program saved to tape, exported as a T3 file and loaded back into
// a fresh machine with LOAD "".
#include <gtest/gtest.h>

#include "chips/tape/tape.h"
#include "framework/file_formats.h"
#include "tests/machines/spectrum/zx_test_support.h"

namespace {
// The BASIC program area, between PROG and VARS.
std::vector<uint8_t> Program(TZXSpectrum48& machine) {
  auto peek = [&](uint16_t a) { return machine.ReadMemory(a); };
  uint16_t prog = uint16_t(peek(23635) | peek(23636) << 8), vars = uint16_t(peek(23627) | peek(23628) << 8);
  std::vector<uint8_t> bytes;
  for (uint16_t a = prog; a < vars && bytes.size() < 1000; ++a) bytes.push_back(peek(a));
  return bytes;
}

void TypeQuotes(TZXBench& bench) { bench.Tap('P', CtrlKey); }  // SYMBOL SHIFT + P
}  // namespace

TEST(ZXTape, SaveExportAndLoadBack) {
  std::string dir = UniqueTempDir("zx_tape");
  std::vector<uint8_t> saved;
  {
    TZXBench bench("ZX/Spectrum48.cfg");
    ASSERT_NE(bench.Machine, nullptr);
    bench.Run(150);
    bench.Type("10");
    bench.Tap('P');  // PRINT in keyword mode
    bench.Type("5\n");
    saved = Program(*bench.Machine);
    ASSERT_GE(saved.size(), 6u);
    EXPECT_EQ(saved[1], 10) << "line 10";
    TTape* tape = bench.Machine->FindDevice<TTape>();
    ASSERT_NE(tape, nullptr);
    tape->StartRecording();
    bench.Tap('S');  // SAVE
    TypeQuotes(bench);
    bench.Tap('X');
    TypeQuotes(bench);
    bench.Type("\n");
    bench.Type("\n");  // "Start tape, then press any key."
    bench.Run(500);
    tape->Stop();
    EXPECT_GT(tape->Length, 44100 * 4) << "a header and a data block were recorded";
    EXPECT_NE(JoinLines(bench.Machine->ScreenText()).find("0 OK"), std::string::npos);
    bench.Emulator->Document.Save(dir + "program.t3", Exporters().IndexOf("TExporterT3"));
  }
  TZXBench fresh("ZX/Spectrum48.cfg");
  ASSERT_NE(fresh.Machine, nullptr);
  fresh.Run(150);
  ASSERT_TRUE(fresh.Emulator->OpenDocument(dir + "program.t3"));
  TTape* tape = fresh.Machine->FindDevice<TTape>();
  ASSERT_NE(tape, nullptr);
  tape->RewindToStart();
  tape->Play();
  fresh.Tap('J');  // LOAD
  TypeQuotes(fresh);
  TypeQuotes(fresh);
  fresh.Type("\n");
  fresh.Run(700);
  std::string screen = JoinLines(fresh.Machine->ScreenText());
  EXPECT_NE(screen.find("Program: x"), std::string::npos) << screen;
  EXPECT_NE(screen.find("0 OK"), std::string::npos) << screen;
  EXPECT_EQ(Program(*fresh.Machine), saved) << "the program came back";
  std::filesystem::remove_all(dir);
}
