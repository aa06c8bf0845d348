// Program files read in place of the monitor's tape read.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/errors.h"
#include "framework/stream.h"
#include "tests/machines/bk/bk_test_support.h"

namespace {

// Writes the 4-byte header (address, then length, both low byte first) followed by data_bytes
// bytes counting 1, 2, 3 and so on. The header's length may claim more than follows:
// BinFile(01000, 100, 10) holds only 10 data bytes.
std::vector<uint8_t> BinFile(uint16_t address, uint16_t length, size_t data_bytes) {
  std::vector<uint8_t> file = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  for (size_t i = 0; i < data_bytes; ++i) file.push_back(static_cast<uint8_t>(i + 1));
  return file;
}

// Reads a little-endian word from emulated memory.
uint16_t WordAt(const uint8_t* memory, uint16_t address) {
  return static_cast<uint16_t>(memory[address] | memory[address + 1] << 8);
}

}  // namespace

TEST(BK0010Tape, LoadTapeFileKeepsToRamAndTheFile) {
  const std::string dir = UniqueTempDir("bk_tape");
  TBKBench bench(BK001001);
  ASSERT_NE(bench.Machine, nullptr);
  TBK0010& machine = *bench.Machine;
  uint8_t* memory = machine.Memory()->Data();
  TK1801VM1& cpu = *machine.Processor();
  // R1 points LoadTapeFile at the tape block that starts at 0320.
  cpu.R[1] = 0320;  // the tape block
  struct TCase {
    uint16_t Address, Length;
    size_t Data;
    uint16_t LoadedLength;  // 0xFFFF: nothing loaded
  };
  const TCase cases[] = {
      {01000, 10, 10, 10},
      {01000, 100, 10, 10},       // a length beyond the file: what the file holds
      {077770, 16, 16, 8},        // cut at the end of RAM
      {0100000, 10, 10, 0xFFFF},  // ROM: nothing
      {0177000, 10, 10, 0xFFFF},
  };
  for (const TCase& c : cases) {
    const std::string path = dir + "prog.bin";
    const std::vector<uint8_t> file = BinFile(c.Address, c.Length, c.Data);
    WriteWholeFile(path, file.data(), file.size());
    memory[0322] = memory[0323] = 0;  // load at the file's address
    // Byte 0321 is preset to 3. A load clears it to 0, and a refused load leaves the 3.
    memory[0321] = 3;
    // The address and length words at 0264 and 0266 are zeroed so that a previous case's values
    // cannot satisfy this one.
    memory[0264] = memory[0265] = memory[0266] = memory[0267] = 0;
    machine.LoadTapeFile(path, false);
    if (c.LoadedLength == 0xFFFF) {
      EXPECT_EQ(memory[0321], 3) << c.Address;
      EXPECT_EQ(WordAt(memory, 0266), 0) << c.Address;
      continue;
    }
    EXPECT_EQ(memory[0321], 0);
    EXPECT_EQ(WordAt(memory, 0264), c.Address);
    EXPECT_EQ(WordAt(memory, 0266), c.LoadedLength);
    // The block also receives the address at R1+026 and the loaded length at R1+030.
    EXPECT_EQ(WordAt(memory, 0320 + 026), c.Address);
    EXPECT_EQ(WordAt(memory, 0320 + 030), c.LoadedLength);
    for (uint16_t i = 0; i < c.LoadedLength; ++i) ASSERT_EQ(memory[c.Address + i], static_cast<uint8_t>(i + 1));
  }
  EXPECT_THROW(machine.LoadTapeFile(dir + "missing.bin", false), EEmulatorError);
  std::filesystem::remove_all(dir);
}

// The trap asks for a name taken from emulated memory: it is looked up as
// one file of the tape folder, never as a path.
TEST(BK0010Tape, TrapLoadsOnlyPlainNamesFromTheFolder) {
  const std::string dir = UniqueTempDir("bk_tape_trap");
  std::filesystem::create_directories(dir + "inner");
  const std::vector<uint8_t> file = BinFile(02000, 4, 4);
  WriteWholeFile(dir + "GAME", file.data(), file.size());
  WriteWholeFile(dir + "inner/SECRET", file.data(), file.size());
  TBKBench bench(BK001001);
  ASSERT_NE(bench.Machine, nullptr);
  TBK0010& machine = *bench.Machine;
  machine.TapeFolder = dir + "inner";
  uint8_t* memory = machine.Memory()->Data();
  TK1801VM1& cpu = *machine.Processor();
  // Fills the block at 0320 with a request for the file's own address and a 16-byte name padded
  // with spaces. It clears 02000 and fetches at the tape entry. Every file written here loads 1 at
  // 02000, so the return value tells whether a file was found.
  auto request = [&](const std::string& name) {
    cpu.R[1] = 0320;
    memory[0320] = 3;
    memory[0321] = 0;
    memory[0322] = memory[0323] = 0;
    for (int i = 0; i < 16; ++i) memory[0326 + i] = i < static_cast<int>(name.size()) ? name[static_cast<size_t>(i)] : ' ';
    memory[02000] = 0;
    cpu.SetPC(TBK0010::TapeReadEntry);
    uint16_t opcode = 0;
    EXPECT_TRUE(machine.FetchTrap(opcode));
    EXPECT_EQ(opcode, 0207);
    // The padding spaces are expected not to appear in LastTapeRequest.
    EXPECT_EQ(machine.LastTapeRequest, name);
    // The name is kept at R1+032 for the program.
    EXPECT_EQ(memory[0320 + 032], name[0]);
    return memory[02000] == 1;
  };
  EXPECT_TRUE(request("SECRET"));
  // GAME exists one level above the folder, yet "../GAME" must not reach it.
  EXPECT_FALSE(request("../GAME"));
  machine.TapeFolder = dir;
  EXPECT_TRUE(request("GAME"));
  // inner/SECRET exists below the folder, yet a name containing a separator is not followed.
  EXPECT_FALSE(request("inner/SECRET"));
  // With TapeTrap off, a fetch at the same entry is no longer intercepted.
  machine.TapeTrap = false;
  uint16_t opcode = 0;
  cpu.SetPC(TBK0010::TapeReadEntry);
  EXPECT_FALSE(machine.FetchTrap(opcode));
  std::filesystem::remove_all(dir);
}
