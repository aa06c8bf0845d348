// The Pyldin's bus and disk call at their edges: refused disk calls, the
// 50 Hz bit read once, wrapped graphics addresses, loaded values brought
// into range, the models' settings and an empty or missing disk.
#include <gtest/gtest.h>

#include <memory>

#include "chips/memory/memory.h"
#include "cpu/m6800/motorola6800.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "tests/machines/pyldin/pyldin_test_support.h"

namespace {

constexpr uint16_t Call = 0x0300, Block = 0x0400, Buffer = 0x2000;

struct TDiskCall {
  uint8_t Operation, Drive, Track, Side, Sector;
};

// Runs "SWI 17h" with the block at 0400h; returns A and the tacts taken.
std::pair<uint8_t, int32_t> RunDiskCall(TPyldin601& machine, const TDiskCall& call) {
  uint8_t* ram = machine.Memory()->Data();
  ram[Call] = 0x3F;
  ram[Call + 1] = 0x17;
  const uint8_t block[6] = {call.Drive, call.Track, call.Side, call.Sector, Buffer >> 8, Buffer & 0xFF};
  std::copy(block, block + 6, ram + Block);
  TMotorola6800& cpu = *machine.Processor();
  cpu.PC = Call;
  cpu.X = Block;
  cpu.A = call.Operation;
  const int32_t tacts = cpu.Step();
  EXPECT_EQ(cpu.PC, Call + 2) << "the call byte is skipped";
  return {cpu.A, tacts};
}

}  // namespace

TEST(Pyldin601Disk, CallsOutsideTheDiskAnswer64AndTouchNothing) {
  const std::string home = MakePyldinHome("diskcall");
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  ASSERT_TRUE(machine.DiskSlot(0).Ready());
  EXPECT_FALSE(machine.DiskSlot(1).Ready()) << "the second drive starts empty";
  EXPECT_EQ(machine.DiskSlot(1).Name(), "");
  const TDiskCall refused[] = {
      {1, 2, 0, 0, 1},   // drive 2: the whole byte counts
      {1, 0, 80, 0, 1},  // track 80
      {1, 0, 0, 2, 1},   // side 2
      {1, 0, 0, 0, 19},  // sector 19
      {1, 0, 0, 0, 0},   // sector 0 lies before the track
      {1, 0, 40, 0, 1},  // past the end of the 360 KiB image
      {2, 0, 40, 0, 1},  // nor is it written
      {1, 1, 0, 0, 1},   // the empty drive is not ready
  };
  for (const TDiskCall& call : refused) {
    SCOPED_TRACE(std::to_string(call.Operation) + " drive " + std::to_string(call.Drive) + " track " +
                 std::to_string(call.Track) + " side " + std::to_string(call.Side) + " sector " +
                 std::to_string(call.Sector));
    std::fill_n(machine.Memory()->Data() + Buffer, 512, uint8_t{0x5A});
    const auto [answer, tacts] = RunDiskCall(machine, call);
    EXPECT_EQ(answer, 64);
    EXPECT_EQ(tacts, 12 + TPyldin601::DiskCallTacts);
    EXPECT_EQ(machine.Memory()->Data()[Buffer], 0x5A);
    EXPECT_FALSE(machine.DiskSlot(0).IsDirty());
  }
  // The boot sector reads; an unknown operation answers 0.
  EXPECT_EQ(RunDiskCall(machine, {1, 0, 0, 0, 1}).first, 0);
  EXPECT_EQ(machine.Memory()->Data()[Buffer + 510], 0xA5);
  EXPECT_EQ(RunDiskCall(machine, {9, 0, 0, 0, 1}).first, 0);
  // Verify reads and clears B.
  machine.Processor()->B = 7;
  EXPECT_EQ(RunDiskCall(machine, {3, 0, 39, 1, 9}).first, 0);
  EXPECT_EQ(machine.Processor()->B, 0);
  std::filesystem::remove_all(home);
}

TEST(Pyldin601Disk, MissingImageLeavesTheDriveEmptyAndHostDrivesOnlyByName) {
  const std::string home = UniqueTempDir("pyldin_nodisk");
  std::filesystem::create_directories(home + "Floppies");
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  EXPECT_EQ(machine.DiskSlot(0).Name(), "") << "no fallback to a host drive";
  EXPECT_FALSE(machine.DiskSlot(0).Ready());
  EXPECT_EQ(RunDiskCall(machine, {1, 0, 0, 0, 1}).first, 64);
  machine.InsertPyldinDisk(home + "nothing-here.img", 1);
  EXPECT_EQ(machine.DiskSlot(1).Name(), "");
  // The user may name a host drive; one that is absent is not ready.
  machine.InsertPyldinDisk("b:", 1);
  EXPECT_EQ(machine.DiskSlot(1).Name(), "B:");
  EXPECT_TRUE(machine.DiskSlot(1).IsHostDrive());
  if (!std::filesystem::exists("/dev/fd1")) {
    EXPECT_FALSE(machine.DiskSlot(1).Ready());
    EXPECT_EQ(RunDiskCall(machine, {1, 1, 0, 0, 1}).first, 64);
  }
  // A document naming a host drive leaves the slot empty.
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    machine.SaveState(writer);
  }
  machine.InsertPyldinDisk("", 1);
  TMemoryStream in(stream.Bytes());
  TQrGroupTextReader reader(&in);
  machine.LoadState(reader);
  EXPECT_EQ(machine.DiskSlot(1).Name(), "");
  std::filesystem::remove_all(home);
}

TEST(Pyldin601Disk, ImageADocumentNamesOutsideFloppiesIsNeverWritten) {
  const std::string home = MakePyldinHome("docdisk");
  const std::string elsewhere = home + "elsewhere.img";
  std::filesystem::copy_file(home + "Floppies/" + TPyldin601::SystemDiskName, elsewhere);
  const std::vector<uint8_t> original = ReadWholeFile(elsewhere);
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  machine.InsertPyldinDisk(elsewhere, 1);
  TMemoryStream stream;
  {
    TQrTextWriter writer(&stream);
    machine.SaveState(writer);
  }
  machine.InsertPyldinDisk("", 1);
  TMemoryStream in(stream.Bytes());
  TQrGroupTextReader reader(&in);
  machine.LoadState(reader);
  ASSERT_EQ(machine.DiskSlot(1).Name(), elsewhere);
  EXPECT_TRUE(machine.DiskSlot(1).Locked);
  // The program may write; the data stays in memory and the file is untouched.
  std::fill_n(machine.Memory()->Data() + Buffer, 512, uint8_t{0x5A});
  EXPECT_EQ(RunDiskCall(machine, {2, 1, 0, 0, 1}).first, 0);
  machine.DiskSlot(1).Eject();
  EXPECT_EQ(ReadWholeFile(elsewhere), original);
  EXPECT_FALSE(std::filesystem::exists(home + "elsewhere.BAK"));
  // Inserted by the user, the same image takes the write.
  machine.InsertPyldinDisk(elsewhere, 1);
  EXPECT_FALSE(machine.DiskSlot(1).Locked);
  EXPECT_EQ(RunDiskCall(machine, {2, 1, 0, 0, 1}).first, 0);
  machine.DiskSlot(1).Eject();
  EXPECT_EQ(ReadWholeFile(elsewhere)[0], 0x5A);
  std::filesystem::remove_all(home);
}

TEST(Pyldin601Bus, TickBitIsReadOnceAndPortsAnswer) {
  const std::string home = MakePyldinHome("bus");
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  bench.Run(1);
  EXPECT_EQ(machine.Tick50, 0x80);
  const uint8_t first = machine.ReadMemory(0xE62B);
  EXPECT_EQ(first & 0x80, 0x80);
  EXPECT_EQ(machine.ReadMemory(0xE62B) & 0x80, 0) << "the second read no longer sees the tick";
  EXPECT_EQ(machine.ReadMemory(0xE6D0), 0x80);
  // The key ports: no key, then a key until the end of the frame.
  EXPECT_EQ(machine.ReadMemory(0xE62A) & 0xF7, 0x37);
  machine.PressKeyCode('A');
  EXPECT_EQ(machine.ReadMemory(0xE628), 'A');
  EXPECT_EQ(machine.ReadMemory(0xE63C), 'A');
  EXPECT_EQ(machine.ReadMemory(0xE62A) & 0xF7, 0xB7);
  bench.Run(1);
  EXPECT_EQ(machine.ReadMemory(0xE628), TPyldin601::NoKey);
  // The RAM disk: a 20-bit address that advances with every access.
  machine.WriteMemory(0xE680, 0x1F);
  machine.WriteMemory(0xE681, 0xFF);
  machine.WriteMemory(0xE682, 0xFF);
  machine.WriteMemory(0xE683, 0x11);
  machine.WriteMemory(0xE683, 0x22);
  EXPECT_EQ(machine.RamDisk()->Data()[0xFFFFF], 0x11);
  EXPECT_EQ(machine.RamDisk()->Data()[0], 0x22) << "the address wraps at 1 MiB";
  // Video registers through the mirrored range.
  machine.WriteMemory(0xE610, 12);
  machine.WriteMemory(0xE61F, 0x34);
  EXPECT_EQ(machine.VRegs[12], 0x34);
  EXPECT_EQ(machine.ReadMemory(0xE601), 0x34);
  EXPECT_EQ(machine.ReadMemory(0xE600), 12);
  // ROM pages at C000h.
  machine.WriteMemory(0xE6F0, 0x1B);
  EXPECT_EQ(machine.CurrentROMPage, 11);
  EXPECT_EQ(machine.ReadMemory(0xC002), 'U');
  machine.WriteMemory(0xE6F0, 0);
  std::filesystem::remove_all(home);
}

TEST(Pyldin601Picture, GraphicsAddressesWrapWithinMemory) {
  const std::string home = MakePyldinHome("graphics");
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  uint8_t* ram = machine.Memory()->Data();
  ram[0xE629] = 0x20;  // graphics, one bit per pixel
  machine.VRegs[1] = 0;
  machine.VRegs[6] = 0;
  machine.VRegs[12] = 0xFF;
  machine.VRegs[13] = 0xFF;  // cell data from FFF8h, then 0000h
  std::fill_n(ram + 0xFFF8, 8, uint8_t{0x80});
  std::fill_n(ram, 8, uint8_t{0x01});
  machine.DrawPicture();
  const TEmSurface& s = *machine.Display()->MainSurface();
  EXPECT_EQ(s.Width(), 48 * 8);
  EXPECT_EQ(s.Height(), 28 * 8);
  EXPECT_EQ(s.ScanLine(0)[0], TPyldin601::Ink);
  EXPECT_EQ(s.ScanLine(0)[1], 0);
  EXPECT_EQ(s.ScanLine(0)[15], TPyldin601::Ink) << "the second cell comes from 0000h";
  // Four bits per pixel: the nibbles as colours.
  ram[0xE629] = 0x26;
  ram[0xFFF8] = 0x3C;
  machine.DrawPicture();
  EXPECT_EQ(s.ScanLine(0)[0], 3);
  EXPECT_EQ(s.ScanLine(0)[4], 12);
  std::filesystem::remove_all(home);
}

TEST(Pyldin601State, LoadedValuesAreBroughtIntoRange) {
  const std::string home = MakePyldinHome("range");
  TPyldinBench bench("Pyldin/Pyldin601.cfg", home);
  ASSERT_NE(bench.Machine, nullptr);
  TPyldin601& machine = *bench.Machine;
  const std::string text =
      "group Machine\r\nend\r\nCurrentROMPage = 200\r\nCurBlink = -5\r\nTick50 = 255\r\nFloppyPause = 99999\r\n";
  TMemoryStream in(std::vector<uint8_t>(text.begin(), text.end()));
  TQrGroupTextReader reader(&in);
  machine.LoadState(reader);
  EXPECT_EQ(machine.CurrentROMPage, 200 & 15);
  EXPECT_EQ(machine.CurBlink, 0);
  EXPECT_EQ(machine.Tick50, 0x80);
  EXPECT_LE(machine.FloppyPause, 1000);
  machine.ReadMemory(0xC000);  // a page in range
  std::filesystem::remove_all(home);
}

TEST(Pyldin601Models, HardwareErrorDefaultsByModel) {
  const std::string home = MakePyldinHome("models");
  const std::pair<const char*, bool> expected[] = {
      {"Pyldin/Pyldin601.cfg", true},       {"Pyldin/Pyldin601Fixed.cfg", false},
      {"Pyldin/Pyldin601U.cfg", true},      {"Pyldin/Pyldin601UFixed.cfg", true},
      {"Pyldin/Pyldin601A.cfg", false},
  };
  for (const auto& [model, error] : expected) {
    SCOPED_TRACE(model);
    TPyldinBench bench(model, home);
    ASSERT_NE(bench.Machine, nullptr);
    EXPECT_EQ(bench.Machine->HardwareError, error);
    EXPECT_TRUE(bench.Machine->ColorMonitor);
    EXPECT_FALSE(bench.Machine->TrueCursor);
    EXPECT_FALSE(bench.Machine->GreyResetKey);
  }
  std::filesystem::remove_all(home);
}
