// Both models on their own firmware: the monitor's prompt and an answer,
// the system disks booting to their first screens, a .b program of ours,
// and a boot saved half-way to documents and finished from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "machines/agat/agat_floppy.h"
#include "tests/machines/agat/agat_test_support.h"

namespace {

struct TModel {
  const char* Description;
  const char* Banner;
  const char* Monitor;  // the firmware file, for the expected dump
};
const TModel Models[] = {
    {Agat7Description, "** АГАТ **", "agat/MONITOR7.ROM"},
    {Agat9Description, "AГAT-9", "agat/monitor9.rom"},
};

// "F800- 48 4A …": the monitor's dump line of the ROM's first bytes.
std::string DumpLine(const std::vector<uint8_t>& rom, int from) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X-", 0xF800 + from);
  std::string line = text;
  for (int i = from; i < from + 8; ++i) {
    std::snprintf(text, sizeof text, " %02X", rom[static_cast<size_t>(i)]);
    line += text;
  }
  return line;
}

TEST(AgatBoot, MonitorPromptAndADump) {
  for (const TModel& model : Models) {
    SCOPED_TRACE(model.Description);
    TAgatBench bench(model.Description);
    ASSERT_NE(bench.Machine, nullptr);
    EXPECT_EQ(bench.Machine->FrameTacts(), 20000);
    ASSERT_TRUE(bench.RunUntil(model.Banner, 100)) << JoinLines(bench.Machine->ScreenText());
    ASSERT_TRUE(bench.EnterMonitor()) << JoinLines(bench.Machine->ScreenText());
    bench.Type("F800.F80F\n");
    bench.Run(20);
    const std::vector<uint8_t> rom = ReadWholeFile(RomFolder() + "/" + model.Monitor);
    ASSERT_EQ(rom.size(), 2048u);
    // The Agat-9's monitor leaves a blank line after each of its lines.
    std::vector<std::string> lines = bench.Machine->ScreenText();
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    const std::vector<std::string> expected = {"*F800.F80F", DumpLine(rom, 0), DumpLine(rom, 8)};
    auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
    EXPECT_NE(at, lines.end()) << JoinLines(lines);
    EXPECT_TRUE(at != lines.end() && at + 3 < lines.end() && (at + 3)->rfind("*", 0) == 0) << "a new prompt";
  }
}

TEST(AgatBoot, SystemDiskBootsToItsFirstScreen) {
  TAgatBench bench(Agat7Description);
  ASSERT_NE(bench.Machine, nullptr);
  bench.Machine->SetDiskImages({{AgatDisk("ikp7.DSK")}});
  ASSERT_EQ(bench.Machine->GetDiskImages().FileNames.front(), AgatDisk("ikp7.DSK"));
  // The title is lettered by the program in the glyphs of the font (some
  // letters of its own design, И and Л among them, read blank).
  ASSERT_TRUE(bench.RunUntil("ПPOГPAMM", 1000)) << JoinLines(bench.Machine->ScreenText());
  EXPECT_EQ(bench.Machine->VideoMode(), TAgat7::MonochromeMode);
  EXPECT_TRUE(ScreenShows(bench.Machine->ScreenText(), "НСТРУМЕНТA ЬН   КОМП ЕКС")) << JoinLines(bench.Machine->ScreenText());
  // Down moves the chooser from the first program to the second: the picture changes.
  bench.Run(300);
  const std::vector<uint8_t> before = bench.Picture();
  bench.Tap(vk::Down);
  bench.Run(30);
  EXPECT_NE(bench.Picture(), before);
}

// The Agat-9's disk boots on the Agat-7 machine the Agat-9 is here: its
// system runs and draws its title in four colours at physical 1C000h-1FFFFh
// (the upper 64 KiB), while it selects the four-colour screen at C000h (68h),
// where the Agat-7's screen select shows the lower 64 KiB. The title is read
// with the screen moved to where the system drew it.
TEST(AgatBoot, Agat9DiskDrawsItsTitleInTheUpperRam) {
  TAgatBench bench(Agat9Description);
  ASSERT_NE(bench.Machine, nullptr);
  bench.Machine->SetDiskImages({{AgatDisk("IKP_9.DSK")}});
  bench.Run(600);
  EXPECT_EQ(bench.Machine->VideoMode(), TAgat7::FourColourMode);
  EXPECT_EQ(bench.Machine->VideoPage(), 0xC000);
  EXPECT_FALSE(ScreenShows(bench.Machine->ScreenText(), "КОМПЛЕКС"));
  TMemoryStream moved;
  moved.WriteString("VideoPage = 114688\r\n");  // 1C000h
  moved.Seek(0);
  TQrGroupTextReader reader(&moved);
  bench.Machine->LoadState(reader);
  ASSERT_EQ(bench.Machine->VideoPage(), 0x1C000);
  ASSERT_EQ(bench.Machine->VideoMode(), TAgat7::FourColourMode);
  bench.Run(1);
  // Letters of the system's own design (Р among them) read blank.
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  EXPECT_TRUE(ScreenShows(lines, "УМЕНТАЛЬН   КОМПЛЕКС")) << JoinLines(lines);
  EXPECT_TRUE(ScreenShows(lines, "АММИСТА")) << JoinLines(lines);
}

// At 2000h: writes "OK АГАТ" with attribute 3Fh (white) into 32-column text
// at 0800h, shows that page, then waits.
const std::vector<uint8_t> Program = {
    0x00, 0x20, 0x22, 0x00,  // load address 2000h, length
    0xA2, 0x0D,              // LDX #13
    0xBD, 0x12, 0x20,        // LDA 2012h,X
    0x9D, 0x00, 0x08,        // STA 0800h,X
    0xCA,                    // DEX
    0x10, 0xF7,              // BPL 2002h
    0x2C, 0x06, 0xC7,        // BIT C706h: 32-column text at 0800h
    0x4C, 0x0E, 0x20,        // JMP 200Eh
    0xEA,
    0xCF, 0x3F, 0xCB, 0x3F, 0xA0, 0x3F, 0xE1, 0x3F, 0xE7, 0x3F, 0xE1, 0x3F, 0xF4, 0x3F,
};

TEST(AgatBoot, ProgramFileLoadsAtItsAddressAndRuns) {
  TAgatBench bench(Agat7Description);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.EnterMonitor());
  const std::string folder = UniqueTempDir("agat_b");
  const std::string path = folder + "ok.b";
  WriteWholeFile(path, Program.data(), Program.size());
  ASSERT_TRUE(bench.Open(path)) << (bench.Host.Messages.empty() ? "" : bench.Host.Messages.back());
  EXPECT_EQ(bench.Machine->Processor()->PC, 0x2000);
  EXPECT_EQ(bench.Machine->Memory()->Data()[0x2000], 0xA2);
  bench.Run(5);
  EXPECT_EQ(bench.Machine->ScreenText().front(), "OK АГАТ");
  ASSERT_EQ(bench.Host.Windows.size(), 1u);

  // Too short: refused, the machine as it was.
  const std::vector<uint8_t> header = {0x00, 0x20, 0x00, 0x00};
  WriteWholeFile(folder + "short.b", header.data(), header.size());
  bench.Machine->Processor()->PC = 0x1234;
  EXPECT_FALSE(bench.Open(folder + "short.b"));
  EXPECT_EQ(bench.Machine->Processor()->PC, 0x1234);
  // The physical RAM goes on past 64 KiB.
  std::vector<uint8_t> high = {0xF0, 0xFF, 0x00, 0x00};
  high.resize(4 + 0x100, 0x5A);
  WriteWholeFile(folder + "high.b", high.data(), high.size());
  EXPECT_TRUE(bench.Open(folder + "high.b"));
  EXPECT_EQ(bench.Machine->Memory()->Data()[0xFFFF], 0x5A);
  EXPECT_EQ(bench.Machine->Memory()->Data()[0x100EF], 0x5A);
  EXPECT_EQ(bench.Machine->Memory()->Data()[0x100F0], 0x00);
  std::filesystem::remove_all(folder);
}

// Half-way through the disk's boot, the machine goes to a text and a binary
// document; each, loaded into a fresh run, finishes the boot with the
// picture of the straight run at the same frame.
TEST(AgatBoot, DocumentsSavedWhileBootingFinishTheBoot) {
  const std::string folder = UniqueTempDir("agat_documents");
  std::vector<uint8_t> straight;
  {
    TAgatBench bench(Agat7Description);
    ASSERT_NE(bench.Machine, nullptr);
    bench.Machine->SetDiskImages({{AgatDisk("ikp7.DSK")}});
    bench.Run(150);
    bench.Save(folder + "boot.vx", true);
    bench.Save(folder + "boot.bin.vx", false);
    bench.Run(450);
    straight = bench.Picture();
    ASSERT_TRUE(ScreenShows(bench.Machine->ScreenText(), "КОМП"));
  }
  for (const char* name : {"boot.vx", "boot.bin.vx"}) {
    SCOPED_TRACE(name);
    TAgatBench bench(Agat7Description);
    ASSERT_TRUE(bench.OpenDocument(folder + name));
    EXPECT_EQ(bench.Machine->GetDiskImages().FileNames.front(), AgatDisk("ikp7.DSK"));
    bench.Run(450);
    EXPECT_TRUE(bench.Picture() == straight) << JoinLines(bench.Machine->ScreenText());
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
