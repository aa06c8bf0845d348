// BIN, BMS, MEM and MSF files: small hand-built fixtures through the
// importers, and a MEM snapshot written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/file_formats.h"
#include "framework/stream.h"
#include "machines/bk/bk0011m.h"
#include "machines/bk/bk_formats.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "tests/machines/bk/bk_test_support.h"

namespace {

// Stores a 16-bit value little-endian at a byte offset; the vector must already be long enough.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t value) {
  v[at] = static_cast<uint8_t>(value);
  v[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Appends a 32-bit value little-endian.
void Append32(std::vector<uint8_t>& v, uint32_t value) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads a little-endian word from raw memory.
uint16_t WordAt(const uint8_t* memory, uint32_t address) {
  return static_cast<uint16_t>(memory[address] | memory[address + 1] << 8);
}

// Joins every scan line of the main surface, so two pictures can be compared byte for byte.
std::vector<uint8_t> Picture(TBK0010& machine) {
  const TEmSurface& s = *machine.Display()->MainSurface();
  std::vector<uint8_t> bytes;
  for (int32_t y = 0; y < s.Height(); ++y) bytes.insert(bytes.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
  return bytes;
}

}  // namespace

TEST(BKFormats, BinLoadsIntoRamOnly) {
  const std::string dir = UniqueTempDir("bk_bin");
  TBKBench bench(BK001001);
  ASSERT_NE(bench.Machine, nullptr);
  uint8_t* memory = bench.Machine->Memory()->Data();
  // Address and Length go into the BIN header. Data counts the bytes that follow. Named adds a
  // 16-byte name field and selects TEmulatorBINBKReadImporter.
  struct TCase {
    uint16_t Address, Length;
    size_t Data;
    bool Named;
    int32_t Loaded;  // -1: nothing
  };
  // 01000 + 0100000 would run past the end of RAM at 0100000, so only 0100000 − 01000 = 077000
  // bytes load. A load at 0100000 loads nothing.
  const TCase cases[] = {
      {01000, 0100000, 0100000, false, 077000},  // cut at the end of RAM
      {02000, 10, 10, true, 10},
      {02000, 50, 10, false, 10},                // a length past the file
      {0100000, 10, 10, false, -1},              // ROM: nothing
  };
  for (const TCase& c : cases) {
    // Four-byte header: start address, then length.
    std::vector<uint8_t> file(4 + (c.Named ? 16 : 0));
    Put16(file, 0, c.Address);
    Put16(file, 2, c.Length);
    for (size_t i = 0; i < c.Data; ++i) file.push_back(static_cast<uint8_t>(i * 3 + 1));
    const std::string path = dir + "p.bin";
    WriteWholeFile(path, file.data(), file.size());
    // Clears the words at 0264 and 0266, which a load fills with start address and loaded length,
    // so a refused load reads 0.
    memory[0264] = memory[0265] = memory[0266] = memory[0267] = 0;
    const char* importer = c.Named ? "TEmulatorBINBKReadImporter" : "TEmulatorBINImporter";
    // The open succeeds even when nothing is loaded, as the ROM case shows.
    ASSERT_TRUE(bench.Emulator->OpenDocument(path, Importers().IndexOf(importer)));
    if (c.Loaded < 0) {
      EXPECT_EQ(WordAt(memory, 0266), 0);
      continue;
    }
    EXPECT_EQ(WordAt(memory, 0264), c.Address);
    EXPECT_EQ(WordAt(memory, 0266), c.Loaded);
    // The last loaded byte is the pattern at Loaded − 1, e.g. 9 × 3 + 1 = 28 for Loaded 10.
    EXPECT_EQ(memory[c.Address + c.Loaded - 1], static_cast<uint8_t>((c.Loaded - 1) * 3 + 1));
  }
  std::filesystem::remove_all(dir);
}

// Both sizes switch to their model; a page above 7 is refused and leaves
// the machine as it was.
TEST(BKFormats, BmsOfBothModels) {
  const std::string dir = UniqueTempDir("bk_bms");
  TBKBench bench(BK0011M);
  ASSERT_NE(bench.Machine, nullptr);
  // A 32816-byte file is for the BK-0010. The bench starts as a BK-0011M, so loading switches
  // models.
  std::vector<uint8_t> small(32816, 0);
  small[13] = 0;
  // Registers are words at 20 + 2 × r, with R7 as PC and R6 as SP.
  Put16(small, 20 + 2 * 7, 01234);  // PC
  Put16(small, 20 + 2 * 6, 0700);   // SP
  // Byte 36 holds the PSW.
  small[36] = 0340;
  small[38] = 0330;
  // Memory starts at file offset 48, so address 01234 is at 48 + 01234.
  small[48 + 01234] = 0167;
  WriteWholeFile(dir + "small.bms", small.data(), small.size());
  ASSERT_TRUE(bench.Emulator->OpenDocument(dir + "small.bms", Importers().IndexOf("TEmulatorBMSImporter")));
  // After the switch, Document.Machine() is the new machine.
  auto* bk10 = dynamic_cast<TBK0010*>(bench.Emulator->Document.Machine());
  ASSERT_NE(bk10, nullptr);
  EXPECT_STREQ(bk10->ClassName(), "TBK0010");
  EXPECT_EQ(bk10->Processor()->GetPC(), 01234);
  EXPECT_EQ(bk10->Processor()->GetSP(), 0700);
  EXPECT_EQ(bk10->Processor()->GetPSW(), 0340);
  EXPECT_EQ(bk10->Memory()->Data()[01234], 0167);

  // 131146 bytes is the BK-0011M size. Bytes from 48 carry the memory map, and the 16 KiB pages
  // start at 74.
  std::vector<uint8_t> large(131146, 0);
  Put16(large, 20 + 2 * 7, 01000);
  large[48 + 0] = 1;   // frame timer on
  large[48 + 2] = 3;   // Bank1: page at 0xC000
  large[48 + 3] = 5;   // Bank2
  large[48 + 4] = 6;   // screen
  large[48 + 17] = 0x1F;
  large[74 + 3 * 16384 + 5] = 0x5A;
  WriteWholeFile(dir + "large.bms", large.data(), large.size());
  ASSERT_TRUE(bench.Emulator->OpenDocument(dir + "large.bms", Importers().IndexOf("TEmulatorBMSImporter")));
  auto* bk11 = dynamic_cast<TBK0011M*>(bench.Emulator->Document.Machine());
  ASSERT_NE(bk11, nullptr);
  EXPECT_TRUE(bk11->FrameTimer);
  EXPECT_EQ(bk11->Bank1, 3 * 16384);
  EXPECT_EQ(bk11->Bank2, 5 * 16384);
  EXPECT_EQ(bk11->ScreenBank, 6 * 16384);
  EXPECT_EQ(bk11->PaletteIndex, 15);
  // With Bank1 on page 3, 040005 reads offset 5 of that page.
  EXPECT_EQ(bk11->BusReadByte(040005), 0x5A);

  // A screen page of 8 is outside 0–7, so the file is refused.
  large[48 + 4] = 8;
  WriteWholeFile(dir + "bad.bms", large.data(), large.size());
  EXPECT_FALSE(bench.Emulator->OpenDocument(dir + "bad.bms", Importers().IndexOf("TEmulatorBMSImporter")));
  // The same machine remains, with its screen bank unchanged.
  EXPECT_EQ(bench.Emulator->Document.Machine(), bk11);
  EXPECT_EQ(bk11->ScreenBank, 6 * 16384);
  std::filesystem::remove_all(dir);
}

// Export then import reproduces memory, registers and picture; the
// registers come back without side effects.
TEST(BKFormats, MemRoundTrip) {
  const std::string dir = UniqueTempDir("bk_mem");
  std::vector<uint8_t> memory, picture;
  uint16_t registers[8] = {};
  uint16_t psw = 0;
  {
    TBKBench bench(BK001001);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.RunUntil("Ok", 300));
    bench.Type("10 PRINT 1\n");
    // Writes 0320 to the scroll register at 0177664.
    bench.Machine->BusWriteByte(0177664, 0320);  // a scroll of 8 lines
    bench.Run(2);
    bench.Emulator->Document.Save(dir + "s.mem", Exporters().IndexOf("TEmulatorMEMExporter"));
    // Only RAM below 0177600 is compared.
    memory.assign(bench.Machine->Memory()->Data(), bench.Machine->Memory()->Data() + 0177600);
    for (int r = 0; r < 8; ++r) registers[r] = bench.Machine->Processor()->R[r];
    psw = bench.Machine->Processor()->GetPSW();
    // One more frame draws the picture the snapshot must reproduce.
    bench.Run(1);
    picture = Picture(*bench.Machine);
  }
  EXPECT_EQ(std::filesystem::file_size(dir + "s.mem"), 65576u);
  TBKBench fresh(BK001001);
  ASSERT_NE(fresh.Machine, nullptr);
  // Five frames first, so the fresh machine has left its reset state before loading.
  fresh.Run(5);
  ASSERT_TRUE(fresh.Emulator->OpenDocument(dir + "s.mem", -1));
  TBK0010& machine = *fresh.Machine;
  EXPECT_EQ(machine.ScreenOffset, 0320);
  EXPECT_EQ(std::memcmp(machine.Memory()->Data(), memory.data(), memory.size()), 0);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(machine.Processor()->R[r], registers[r]) << r;
  // Only the PSW's low four bits, the condition codes, are compared.
  EXPECT_EQ(machine.Processor()->GetPSW() & 017, psw & 017);
  // One frame from the loaded state must draw the same picture.
  fresh.Run(1);
  EXPECT_EQ(Picture(machine), picture);

  // One byte short is not a MEM file.
  std::vector<uint8_t> bytes = ReadWholeFile(dir + "s.mem");
  bytes.pop_back();
  TMemoryStream shorter(bytes.data(), bytes.size());
  EXPECT_FALSE(TEmulatorMEMImporter::Accept(shorter));
  std::filesystem::remove_all(dir);
}

TEST(BKFormats, MsfRecordsAreCheckedBeforeLoading) {
  const std::string dir = UniqueTempDir("bk_msf");
  TBKBench bench(BK001001);
  ASSERT_NE(bench.Machine, nullptr);
  // Builds an MSF file: three 32-bit header words, then records of a 32-bit type and a 32-bit
  // length that counts its own 8 header bytes.
  auto msf = [](const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> file;
    Append32(file, 0x10000);
    Append32(file, 0);
    Append32(file, 0);
    for (const auto& r : records) file.insert(file.end(), r.begin(), r.end());
    return file;
  };
  std::vector<uint8_t> memory_record;
  Append32(memory_record, 0);
  // Type 0 with 4 data bytes, loaded from address 0.
  Append32(memory_record, 8 + 4);
  for (uint8_t b : {0x11, 0x22, 0x33, 0x44}) memory_record.push_back(b);
  std::vector<uint8_t> registers_record;
  // Type 1: eight register words for R0–R7 holding 1–8, then the PSW.
  Append32(registers_record, 1);
  Append32(registers_record, 8 + 18);
  for (int r = 0; r < 8; ++r) {
    registers_record.push_back(static_cast<uint8_t>(r + 1));
    registers_record.push_back(0);
  }
  registers_record.push_back(0340);
  registers_record.push_back(0);
  // A type-7 record of length 9 carries one byte and is passed over.
  std::vector<uint8_t> other = {7, 0, 0, 0, 9, 0, 0, 0, 0xAA};
  const std::string good = dir + "good.msf";
  const std::vector<uint8_t> good_file = msf({memory_record, other, registers_record});
  WriteWholeFile(good, good_file.data(), good_file.size());
  ASSERT_TRUE(bench.Emulator->OpenDocument(good, Importers().IndexOf("TEmulatorMSFImporter")));
  EXPECT_EQ(bench.Machine->Memory()->Data()[3], 0x44);
  // R5 was stored as 5 + 1.
  EXPECT_EQ(bench.Machine->Processor()->R[5], 6);
  EXPECT_EQ(bench.Machine->Processor()->GetPSW(), 0340);

  // Length 0 is shorter than a record header, length 100 runs past the end of the file, and three
  // bytes cannot hold a header.
  std::vector<uint8_t> zero_length = {0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> past_end = {0, 0, 0, 0, 100, 0, 0, 0, 1, 2};
  std::vector<uint8_t> cut_header = {0, 0, 0};
  for (const auto& bad : {zero_length, past_end, cut_header}) {
    const std::vector<uint8_t> file = msf({memory_record, bad});
    const std::string path = dir + "bad.msf";
    WriteWholeFile(path, file.data(), file.size());
    // Each bad file starts with a valid memory record that would write 11h at address 0. The byte
    // stays 99h only if every record is checked before any is loaded.
    bench.Machine->Memory()->Data()[0] = 0x99;
    EXPECT_FALSE(bench.Emulator->OpenDocument(path, Importers().IndexOf("TEmulatorMSFImporter")));
    EXPECT_EQ(bench.Machine->Memory()->Data()[0], 0x99) << "nothing loaded";
  }
  std::filesystem::remove_all(dir);
}
