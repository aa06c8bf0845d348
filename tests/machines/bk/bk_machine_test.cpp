// The BK models boot their real firmware to its prompt, answer a typed
// line, and the BK-0011M boots from a disk image of ours through the disk
// driver's entry points.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/stream.h"
#include "machines/bk/bk0011m.h"
#include "tests/machines/bk/bk_test_support.h"

TEST(BK0010, BasicBootsToItsBannerAndAnswers) {
  TBKBench bench(BK001001);
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), 60000);
  ASSERT_TRUE(bench.RunUntil("Ok", 300)) << JoinBKLines(bench.Machine->ScreenText());
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  EXPECT_TRUE(ScreenShows(lines, "БЕЙСИК")) << JoinBKLines(lines);
  EXPECT_TRUE(ScreenShows(lines, "(ВИЛЬНЮС,1986.07.24)")) << JoinBKLines(lines);
  bench.Type("PRINT 2+2\n");
  bench.Run(20);
  const std::vector<std::string> after = bench.Machine->ScreenText();
  const auto typed = std::find_if(after.begin(), after.end(),
                                  [](const std::string& line) { return line.find("PRINT 2+2") != std::string::npos; });
  ASSERT_NE(typed, after.end()) << JoinBKLines(after);
  ASSERT_NE(typed + 1, after.end());
  EXPECT_EQ(*(typed + 1), " 4") << JoinBKLines(after);
}

TEST(BK0010, FocalReachesItsPrompt) {
  TBKBench bench(BK0010Focal);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntil("РАБОТЕ", 300)) << JoinBKLines(bench.Machine->ScreenText());
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  EXPECT_TRUE(ScreenShows(lines, "ГОТОВНОСТЬ")) << JoinBKLines(lines);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), "*") != lines.end()) << JoinBKLines(lines);
}

// Without a disk the driver's boot fails and the system starts its BASIC.
TEST(BK0011M, WithoutADiskReachesBasic) {
  TBKBench bench(BK0011M);
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), 81920);
  ASSERT_TRUE(bench.RunUntil("Ok", 400)) << JoinBKLines(bench.Machine->ScreenText());
  bench.Type("PRINT 3*4\n");
  bench.Run(20);
  EXPECT_TRUE(ScreenShows(bench.Machine->ScreenText(), " 12")) << JoinBKLines(bench.Machine->ScreenText());
}

// Block 0 of our image starts with NOP and spins: booting leaves R0 at the
// drive's number (drive 2 is index 1; drive 1 stays empty). A block then
// written through the driver's transfer entry is in the file after eject.
TEST(BK0011M, BootsFromAnImageAndWritesBlocksBack) {
  const std::string dir = UniqueTempDir("bk_disk");
  const std::string image = dir + "boot.img";
  std::vector<uint8_t> bytes(819200, 0);
  bytes[0] = 0240;          // NOP
  bytes[2] = 0377;          // BR .
  bytes[3] = 0001;
  WriteWholeFile(image, bytes.data(), bytes.size());

  TBKBench bench(BK0011M);
  auto* machine = dynamic_cast<TBK0011M*>(bench.Machine);
  ASSERT_NE(machine, nullptr);
  machine->Floppy()->Eject(0);
  ASSERT_TRUE(machine->Floppy()->InsertImage(1, image));
  EXPECT_EQ(machine->Floppy()->Image(1).Tracks(), 80);
  machine->Reset();
  bench.Run(100);
  TK1801VM1& cpu = *machine->Processor();
  EXPECT_EQ(cpu.R[0], 1);
  EXPECT_EQ(cpu.GetPC() & ~3u, 01000u);

  // A write of 256 words from 04000 to block 5, returning to the loop.
  uint8_t* memory = machine->Memory()->Data();
  for (int i = 0; i < 512; ++i) memory[04000 + i] = static_cast<uint8_t>(i * 7);
  cpu.R[0] = 5;
  cpu.R[1] = static_cast<uint16_t>(-256);
  cpu.R[2] = 04000;
  cpu.R[3] = 02000;
  memory[02034] = 1;
  cpu.SetSP(0700);
  memory[0700] = 02;  // return to 01002
  memory[0701] = 02;
  cpu.SetPC(0160004);
  bench.Run(2);
  EXPECT_FALSE(cpu.C);
  EXPECT_EQ(memory[02057], 0);
  machine->Floppy()->Eject(1);
  const std::vector<uint8_t> written = ReadWholeFile(image);
  ASSERT_EQ(written.size(), 819200u);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(written[5 * 512 + i], static_cast<uint8_t>(i * 7)) << i;
  EXPECT_TRUE(std::filesystem::exists(dir + "boot.BAK"));
  std::filesystem::remove_all(dir);
}

// Requests outside the drives, sides, sectors or the image set C and an
// error byte instead of being clamped.
TEST(BK0011M, DiskRequestsOutOfRangeFail) {
  const std::string dir = UniqueTempDir("bk_disk_range");
  const std::string image = dir + "data.img";
  std::vector<uint8_t> bytes(409600, 0x55);
  WriteWholeFile(image, bytes.data(), bytes.size());
  TBKBench bench(BK0011M);
  auto* machine = dynamic_cast<TBK0011M*>(bench.Machine);
  ASSERT_NE(machine, nullptr);
  ASSERT_TRUE(machine->Floppy()->InsertImage(0, image));
  uint8_t* memory = machine->Memory()->Data();
  TK1801VM1& cpu = *machine->Processor();
  struct TCase {
    uint8_t Drive, Side, Track, Sector;
    bool Fails;
  };
  const TCase cases[] = {
      {0, 0, 0, 1, false}, {4, 0, 0, 1, true}, {0, 2, 0, 1, true},
      {0, 0, 0, 0, true},  {0, 0, 0, 11, true}, {0, 1, 40, 1, true},
  };
  for (const TCase& c : cases) {
    memory[02034] = c.Drive;
    memory[02032] = c.Side;
    memory[02033] = c.Track;
    memory[02035] = c.Sector;
    memory[02026] = 0;  // to 010000
    memory[02027] = 020;
    memory[02030] = 0;  // 256 words
    memory[02031] = 1;
    memory[02057] = 0377;
    cpu.R[3] = 02000;
    uint16_t opcode = 0;
    cpu.SetPC(0160006);
    ASSERT_TRUE(machine->FetchTrap(opcode));
    EXPECT_EQ(opcode, 0207);
    EXPECT_EQ(cpu.C, c.Fails) << int(c.Drive) << " " << int(c.Side) << " " << int(c.Track) << " " << int(c.Sector);
    EXPECT_EQ(memory[02057] != 0, c.Fails);
  }
  EXPECT_EQ(memory[010000], 0x55);
  // Other addresses of the driver's ROM are not intercepted.
  uint16_t opcode = 0;
  cpu.SetPC(0160014);
  EXPECT_FALSE(machine->FetchTrap(opcode));
  std::filesystem::remove_all(dir);
}
