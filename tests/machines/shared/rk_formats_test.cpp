// The program and snapshot formats of the Radio-86RK family on a machine of
// our own: RK headers and their byte order, RAM-disk records, PKI files,
// run-length packing, RKSS files that must be refused whole, MON images and
// CPU/I80 programs with their monitors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/errors.h"
#include "framework/stream.h"
#include "machines/shared/mon_importer.h"
#include "machines/shared/rk_importer.h"
#include "machines/shared/rss_format.h"
#include "machines/shared/rss_importer.h"
#include "tests/machines/shared/rk_format_test_machine.h"
#include "tests/support/test_paths.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Fills count bytes that step by 7 from seed, mod 256; seed 1 gives 1, 8, 15, and so on.
// Neighbouring bytes always differ, so the RSS packer finds no runs in it, and 256 bytes in a row
// never repeat a value.
TBytes Pattern(size_t count, uint8_t seed = 1) {
  TBytes bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Takes the first vector by value and appends the second to it, so brace lists can be joined
// inline without a named temporary.
TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The file name part of the path is what the loading window shows: "/tmp/GAME.RK" yields
// "GAME.RK". An ".RKS" or ".RKO" suffix is passed by the tests that need it.
void ImportRK(const TBytes& file, TRKFormatTestContext& context, const std::string& name = "/tmp/GAME.RK") {
  TMemoryStream stream(file);
  TEmulatorRKImporter::ImportFrom(stream, name, context);
}

// Compares byte by byte from address at onward and stops at the first mismatch; an empty vector
// always holds.
bool MemoryHolds(const TMemory& memory, int32_t at, const TBytes& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    if (memory.GetByte(at + int32_t(i)) != bytes[i]) return false;
  return true;
}

// Header 00 00 00 FF reads big-endian as begin 0000h and end 00FFh, so 256 bytes load and the
// block size shows as $0100. The start address shown is the begin address.
TEST(RKFormat, LoadsBetweenItsAddressesAndShowsThem) {
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  const TBytes data = Pattern(256);
  // Bytes after the data are ignored.
  ImportRK(Concat(Concat({0x00, 0x00, 0x00, 0xFF}, data), {0x00, 0x00, 0xE6, 0x12, 0x34}), context);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0, data));
  // The first trailer byte would land at 0100h if the trailer were loaded; the byte staying 0
  // shows the load ends at the header's end address.
  EXPECT_EQ(machine.Ram->GetByte(0x100), 0);
  EXPECT_EQ(context.Row("SSOFBeginAddress"), std::vector<std::string>{"$0000"});
  EXPECT_EQ(context.Row("SSOFEndAddress"), std::vector<std::string>{"$00FF"});
  EXPECT_EQ(context.Row("SSOFBlockSize"), std::vector<std::string>{"$0100"});
  EXPECT_EQ(context.Row("SSOFStartAddress"), std::vector<std::string>{"$0000"});
  EXPECT_EQ(context.Row("SLabelFileName"), std::vector<std::string>{"GAME.RK"});
  EXPECT_EQ(machine.Cpu->PC, 0x0000);
}

// None loads nothing and keeps PC, Load fills memory but keeps PC, and LoadAndRun also jumps to
// the begin address 2000h.
TEST(RKFormat, AnswersOfTheLoadingWindow) {
  for (auto answer : {TSpecialOpenFile::TAnswer::None, TSpecialOpenFile::TAnswer::Load,
                      TSpecialOpenFile::TAnswer::LoadAndRun}) {
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    // The window's answer is read from the context, so each loop pass gets a fresh machine and
    // context.
    context.Answer = answer;
    machine.Cpu->PC = 0x1234;
    ImportRK(Concat({0x20, 0x00, 0x20, 0x03}, {1, 2, 3, 4}), context);
    EXPECT_EQ(machine.Ram->GetByte(0x2000) == 1, answer != TSpecialOpenFile::TAnswer::None);
    EXPECT_EQ(machine.Cpu->PC, answer == TSpecialOpenFile::TAnswer::LoadAndRun ? 0x2000 : 0x1234);
  }
}

// With LittleEndian set, 00 30 02 30 reads low byte first, giving 3000h to 3002h: three bytes.
TEST(RKFormat, SpecialistWordsAreLittleEndian) {
  TRKFormatTestMachine machine;
  machine.LittleEndian = true;
  TRKFormatTestContext context(machine);
  ImportRK(Concat({0x00, 0x30, 0x02, 0x30}, {7, 8, 9}), context, "/tmp/GAME.RKS");
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x3000, {7, 8, 9}));
  EXPECT_EQ(context.Row("SSOFBeginAddress"), std::vector<std::string>{"$3000"});
}

TEST(RKFormat, AddressesBeyondTheMemory) {
  // The last address is cut to the end of the block.
  TRKFormatTestMachine machine(0x8000);
  TRKFormatTestContext context(machine);
  // On 8000h bytes of memory, the range 7FFEh to 8010h is cut to 7FFFh, so only the first two of
  // the 20 bytes load.
  ImportRK(Concat({0x7F, 0xFE, 0x80, 0x10}, Pattern(20)), context);
  EXPECT_EQ(context.Row("SSOFEndAddress"), std::vector<std::string>{"$7FFF"});
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x7FFE, Pattern(2)));
  // A first address beyond it is reported, and nothing is loaded.
  TRKFormatTestContext refused(machine);
  // A begin address of 8000h is already outside memory, so the import throws before any window
  // opens.
  EXPECT_THROW(ImportRK(Concat({0x80, 0x00, 0x80, 0x03}, Pattern(4)), refused), EEmulatorError);
  EXPECT_TRUE(refused.Windows.empty());
  // A short file loads what it has.
  TRKFormatTestContext short_file(machine);
  // The header asks for 1000h to 10FFh but only two bytes follow, and those two still load.
  ImportRK(Concat({0x10, 0x00, 0x10, 0xFF}, {5, 6}), short_file);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x1000, {5, 6}));
}

// With a machine the filter comes from the machine itself; without one a fixed default mask is
// used.
TEST(RKFormat, OfferedMasksFollowTheMachine) {
  TRKFormatTestMachine machine;
  EXPECT_EQ(TEmulatorRKImporter::GetFilterFor(&machine).Mask, machine.RKFileMask());
  EXPECT_EQ(TEmulatorRKImporter::GetFilterFor(nullptr).Mask, "(*.rk,*.rkr)|*.rk;*.rkr");
  // Limiting the machine to FormatRSS makes the RK and PKI importers decline while the RSS
  // importer still accepts.
  machine.Formats = TRKFormatMachine::FormatRSS;
  TRKFormatTestContext context(machine);
  EXPECT_FALSE(TEmulatorRKImporter::CanImport(context));
  EXPECT_FALSE(TEmulatorPKIImporter::CanImport(context));
  EXPECT_TRUE(TEmulatorRSSImporter::CanImport(context));
}

// Orion-128 records: a 16-byte header with the length at bytes 10..11.
TBytes Record(uint16_t length, size_t data_bytes) {
  // Header bytes are spaces except the little-endian length at offsets 10 and 11. The data after
  // it comes from Pattern with seed 3.
  TBytes record(16, 0x20);
  record[10] = static_cast<uint8_t>(length);
  record[11] = static_cast<uint8_t>(length >> 8);
  return Concat(record, Pattern(data_bytes, 3));
}

// Bytes is the 16-byte header plus the length rounded up to 16: 16 + 20 = 36 becomes 48, and 16 +
// 33 = 49 becomes 64. In the rko case the record follows a 77-byte preamble.
TEST(RKFormat, OrionRecordsGoToTheRamDisk) {
  struct TCase {
    const char* Name;
    TBytes File;
    size_t Bytes;  // record bytes copied
    size_t Start;  // where the record starts in the file
  };
  TBytes rko(77, 0);
  const TCase cases[] = {
      {"bru", Record(20, 32), 48, 0},
      {"rko", Concat(rko, Record(33, 48)), 64, 77},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRKFormatTestMachine machine;
    machine.UseRamDisk = true;
    TRKFormatTestContext context(machine);
    // Pre-setting the byte just past the copied record to 11h shows that the importer really
    // writes the FFh end mark there.
    machine.Disk->SetByte(int32_t(c.Bytes), 0x11);
    ImportRK(c.File, context, "/tmp/FILE.RKO");
    EXPECT_TRUE(context.Windows.empty()) << "no loading window";
    // The RAM disk from offset 0 must equal the file slice starting where the record starts, with
    // exactly Bytes bytes.
    EXPECT_TRUE(MemoryHolds(*machine.Disk, 0, TBytes(c.File.begin() + long(c.Start), c.File.begin() + long(c.Start + c.Bytes))));
    EXPECT_EQ(machine.Disk->GetByte(int32_t(c.Bytes)), 0xFF) << "the end of the directory";
    EXPECT_EQ(machine.Cpu->PC, 0xF800);
  }
}

// Each refused file must leave RAM-disk byte 0 and PC exactly as set beforehand, so nothing of a
// bad record is applied.
TEST(RKFormat, OrionRecordsThatCannotBeLoadedAreRefusedWhole) {
  TBytes rko_empty(77 + 16, 0);
  TBytes rko_short(100, 0);
  const TBytes refused[] = {
      rko_empty,                // length 0 in both places
      rko_short,                // length 0 at 10, too short for a preamble
      Record(61440 - 16, 61440),  // with its end mark past the page
      Record(100, 50),          // longer than the file
  };
  for (const TBytes& file : refused) {
    TRKFormatTestMachine machine;
    machine.UseRamDisk = true;
    TRKFormatTestContext context(machine);
    machine.Disk->SetByte(0, 0x5A);
    machine.Cpu->PC = 0x1234;
    EXPECT_THROW(ImportRK(file, context, "/tmp/FILE.BRU"), EEmulatorError) << file.size();
    EXPECT_EQ(machine.Disk->GetByte(0), 0x5A);
    EXPECT_EQ(machine.Cpu->PC, 0x1234);
  }
  // The largest record that fits with its end mark.
  TRKFormatTestMachine machine;
  machine.UseRamDisk = true;
  TRKFormatTestContext context(machine);
  // Length 61408 plus the 16-byte header is 61424, already a multiple of 16. The end mark then
  // lands at 61424, the last position that still fits below 61440.
  ImportRK(Record(61440 - 17 - 15, 61440), context, "/tmp/FILE.BRU");
  EXPECT_EQ(machine.Disk->GetByte(61439 - 15), 0xFF);
}

// PKI headers carry one leading byte, then a big-endian begin and end address. Here that is C000h
// to C003h, loaded with no window and no jump.
TEST(PKIFormat, LoadsWithoutWindowAndRefusesAReversedRange) {
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  machine.Cpu->PC = 0x4321;
  TMemoryStream good(Concat({0xE6, 0xC0, 0x00, 0xC0, 0x03}, {1, 2, 3, 4}));
  TEmulatorPKIImporter::ImportFrom(good, context);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0xC000, {1, 2, 3, 4}));
  EXPECT_TRUE(context.Windows.empty());
  EXPECT_EQ(machine.Cpu->PC, 0x4321);
  // Begin D010h lies above end D000h, so the file is refused and neither address is written.
  TMemoryStream reversed(Concat({0xE6, 0xD0, 0x10, 0xD0, 0x00}, {9, 9}));
  EXPECT_THROW(TEmulatorPKIImporter::ImportFrom(reversed, context), EEmulatorError);
  EXPECT_EQ(machine.Ram->GetByte(0xD000), 0);
  EXPECT_EQ(machine.Ram->GetByte(0xD010), 0);
}

TEST(PKIFormat, UT88ReactionProgramHasThisLayout) {
  const TBytes file = ReadTestData("programs/ut88/reaction.pki");
  // The file must hold more than the 0x60 data bytes compared below, so the slice stays inside it.
  ASSERT_GT(file.size(), 5u + 0x60);
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  TMemoryStream stream(file);
  TEmulatorPKIImporter::ImportFrom(stream, context);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0xC000, TBytes(file.begin() + 5, file.begin() + 5 + 0x60)));
  // The program's range ends at C05Fh; the byte after it stays 0 even though the file goes on.
  EXPECT_EQ(machine.Ram->GetByte(0xC060), 0);
}

TEST(RSSPacking, RunsAndEscapes) {
  struct TCase {
    TBytes Data;
    TBytes Packed;
  };
  // CBh is the escape: a run of four or more bytes packs as CBh, byte, count, while three equal
  // bytes stay literal. Any CBh is always escaped, so one CBh becomes CBh CBh 01h. Counts stop at
  // 255: 300 zeros give 255 and then 2Dh (45), and 256 sevens give 255 plus one literal 07h.
  const TCase cases[] = {
      {{1, 1, 1}, {1, 1, 1}},
      {{1, 1, 1, 1}, {0xCB, 0x01, 0x04}},
      {{0xCB}, {0xCB, 0xCB, 0x01}},
      {{0xCB, 0xCB, 0xCB}, {0xCB, 0xCB, 0x03}},
      {{5, 0xCB, 5}, {5, 0xCB, 0xCB, 0x01, 5}},
      {TBytes(300, 0), {0xCB, 0x00, 0xFF, 0xCB, 0x00, 0x2D}},
      {TBytes(255, 7), {0xCB, 0x07, 0xFF}},
      {TBytes(256, 7), {0xCB, 0x07, 0xFF, 0x07}},
  };
  for (const TCase& c : cases) {
    // Each case is checked both ways, with the unpacked size given to RSSUnpack as the expected
    // length.
    EXPECT_EQ(RSSPack(c.Data.data(), c.Data.size()), c.Packed);
    EXPECT_EQ(RSSUnpack(c.Packed.data(), c.Packed.size(), c.Data.size()), c.Data);
  }
  const TBytes nothing = {0xCB, 0x00, 0x00, 0x01};
  EXPECT_EQ(RSSUnpack(nothing.data(), nothing.size(), 1), TBytes{1}) << "a count of 0 gives nothing";
  const TBytes wrap = {1, 2, 3};
  // With length 2, the bytes 1, 2, 3 are written to positions 0, 1 and 0 again, leaving {3, 2}.
  EXPECT_EQ(RSSUnpack(wrap.data(), wrap.size(), 2), (TBytes{3, 2})) << "the output wraps at the length";
  const TBytes cut = {1, 0xCB, 0x05};
  // An escape cut after its byte has no count and throws. So does an expected length of 0.
  EXPECT_THROW(RSSUnpack(cut.data(), cut.size(), 8), EEmulatorError);
  EXPECT_THROW(RSSUnpack(wrap.data(), wrap.size(), 0), EEmulatorError);
  // Random data round-trips.
  const TBytes mixed = Concat(Concat(Pattern(1000), TBytes(700, 0xCB)), Pattern(50));
  const TBytes packed = RSSPack(mixed.data(), mixed.size());
  EXPECT_EQ(RSSUnpack(packed.data(), packed.size(), mixed.size()), mixed);
}

// A snapshot of model 4 (the test machine answers to it) with the given
// machine block, extra block and memory blocks.
TBytes Snapshot(uint8_t model, const TBytes& machine_block, const TBytes& extra, const TBytes& memory) {
  // After "RKSS" and the model come little-endian words and single bytes. The
  // LoadsRegistersAndBlocks test reads them as PC 3000h, BC 1122h, DE 3344h, HL 5566h, flags D7h,
  // A 88h, SP 7F00h and the interrupt flag 1.
  TBytes file = {'R', 'K', 'S', 'S', model, 0x00, 0x30, 0x22, 0x11, 0x44, 0x33, 0x66, 0x55, 0xD7, 0x88, 0x00, 0x7F, 1};
  return Concat(Concat(Concat(file, machine_block), extra), memory);
}
// The first two bytes are a little-endian length that counts themselves, so 5 means these five
// bytes. A length of 1 is refused.
const TBytes GoodBlock = {5, 0, 0, 0, 0};
// A four-letter tag, then a little-endian length of 6 that counts the tag and itself.
const TBytes GoodExtra = {'N', 'U', 'L', 'L', 6, 0};
TBytes Stored(uint16_t address, const TBytes& data) {
  // Type 0 block: a length that includes the 7-byte header, the little-endian address, two zero
  // bytes, then the raw data.
  TBytes block = {0, uint8_t(data.size() + 7), uint8_t((data.size() + 7) >> 8), uint8_t(address), uint8_t(address >> 8), 0, 0};
  return Concat(block, data);
}
TBytes Packed(uint16_t address, uint16_t length, const TBytes& payload) {
  // Type 1 block: the same header, with the unpacked length in the last two bytes and the packed
  // payload after it.
  TBytes block = {1, uint8_t(payload.size() + 7), uint8_t((payload.size() + 7) >> 8), uint8_t(address), uint8_t(address >> 8),
                  uint8_t(length), uint8_t(length >> 8)};
  return Concat(block, payload);
}

// The test machine answers to model 4 while a test runs (the context
// switches to no other machine whatever class the code stands for).
class RSSFormat : public testing::Test {
 protected:
  // Keeps the class name model 4 maps to, so TearDown can restore it, then maps
  // TRKModel::Specialist to the test machine.
  void SetUp() override {
    Saved = RSSModelClass(4);
    RegisterRSSModel(TRKModel::Specialist, "TRKFormatTestMachine");
  }
  // An empty saved name means model 4 had no class before, so the mapping is removed instead of
  // restored.
  void TearDown() override {
    if (Saved.empty())
      UnregisterRSSModel(TRKModel::Specialist);
    else
      RegisterRSSModel(TRKModel::Specialist, Saved);
  }
  std::string Saved;
};

TEST_F(RSSFormat, LoadsRegistersAndBlocks) {
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  // Three blocks: a stored 1, 2, 3 at 1000h; CBh 09h 05h unpacking to five 9s at FFFEh; and one 7
  // at 2000h.
  const TBytes memory = Concat(Concat({3}, Stored(0x1000, {1, 2, 3})), Concat(Packed(0xFFFE, 5, {0xCB, 0x09, 0x05}), Packed(0x2000, 1, {7})));
  const TBytes file = Snapshot(4, GoodBlock, GoodExtra, memory);
  TMemoryStream stream(file);
  TEmulatorRSSImporter::ImportFrom(stream, context);
  TIntel8080& cpu = *machine.Cpu;
  EXPECT_EQ(cpu.PC, 0x3000);
  EXPECT_EQ(cpu.GetBC(), 0x1122);
  EXPECT_EQ(cpu.GetDE(), 0x3344);
  EXPECT_EQ(cpu.GetHL(), 0x5566);
  EXPECT_EQ(cpu.A, 0x88);
  EXPECT_EQ(cpu.GetPSW() & 0xFF, 0xD7);
  EXPECT_EQ(cpu.SP, 0x7F00);
  EXPECT_TRUE(cpu.InterruptFlag);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x1000, {1, 2, 3}));
  // A block runs on at the start of memory past its end.
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0xFFFE, {9, 9}));
  // The five 9s started at FFFEh, so after two bytes they go on at 0000h to 0002h.
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0, {9, 9, 9}));
  EXPECT_EQ(machine.Ram->GetByte(0x2000), 7);
}

TEST_F(RSSFormat, MalformedFilesChangeNothing) {
  // Every case would load 1000h if applied, which is why each case below checks 1000h stays 0 and
  // PC stays 1234h.
  const TBytes one_block = Concat({1}, Stored(0x1000, {1, 2, 3}));
  const TBytes header = Snapshot(4, {}, {}, {});
  struct TCase {
    const char* What;
    TBytes File;
  };
  // A short header is 17 bytes against the 18 that Snapshot writes. A memory block of 6 is below
  // its own 7-byte header. Past the end, the length of 20 covers more bytes than follow, and the
  // escape {1, CBh, 2} has no count.
  const TCase cases[] = {
      {"model 8", Snapshot(8, GoodBlock, GoodExtra, one_block)},
      {"model 10", Snapshot(10, GoodBlock, GoodExtra, one_block)},
      {"short header", TBytes(header.begin(), header.begin() + 17)},
      {"header only", header},
      {"machine block of 1", Snapshot(4, {1, 0}, GoodExtra, one_block)},
      {"machine block past the end", Snapshot(4, {200, 0, 0}, {}, {})},
      {"extra block of 5", Snapshot(4, GoodBlock, {'N', 'U', 'L', 'L', 5, 0}, one_block)},
      {"extra block past the end", Snapshot(4, GoodBlock, {'L', 'V', 'O', 'V', 27, 0, 0}, {})},
      {"no block count", Snapshot(4, GoodBlock, GoodExtra, {})},
      {"memory block of 6", Snapshot(4, GoodBlock, GoodExtra, {1, 0, 6, 0, 0, 0x10, 0})},
      {"memory block past the end", Snapshot(4, GoodBlock, GoodExtra, Concat({1}, TBytes{0, 20, 0, 0, 0x10, 0, 0, 1}))},
      {"packed length 0", Snapshot(4, GoodBlock, GoodExtra, Concat({1}, Packed(0x1000, 0, {1, 2})))},
      {"escape past its payload", Snapshot(4, GoodBlock, GoodExtra, Concat({1}, Packed(0x1000, 4, {1, 0xCB, 2})))},
      {"second block missing", Snapshot(4, GoodBlock, GoodExtra, Concat({2}, Stored(0x1000, {1, 2, 3})))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    machine.Cpu->PC = 0x1234;
    TMemoryStream stream(c.File);
    // Even errors found after a good block has been read must not leave that block in memory.
    EXPECT_THROW(TEmulatorRSSImporter::ImportFrom(stream, context), EEmulatorError);
    EXPECT_EQ(machine.Cpu->PC, 0x1234);
    EXPECT_EQ(machine.Ram->GetByte(0x1000), 0);
  }
  // A block of an unknown packing is passed over by its header alone: the
  // next block starts right after those seven bytes.
  {
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    // Type 2 with length FFFFh; if the length were followed, the stored block after it would never
    // be reached.
    const TBytes unknown = {2, 0xFF, 0xFF, 0x00, 0x50, 0, 0};
    TMemoryStream stream(Snapshot(4, GoodBlock, GoodExtra, Concat(Concat({2}, unknown), Stored(0x1000, {4, 5}))));
    TEmulatorRSSImporter::ImportFrom(stream, context);
    EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x1000, {4, 5}));
  }
  // Longer and shorter machine blocks than the model's are taken.
  for (const TBytes& block : {TBytes{9, 0, 1, 2, 3, 4, 5, 6, 7}, TBytes{3, 0, 1}}) {
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    // Blocks of 9 and of 3 bytes are both accepted, and the memory block after them still loads.
    TMemoryStream stream(Snapshot(4, block, GoodExtra, one_block));
    TEmulatorRSSImporter::ImportFrom(stream, context);
    EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x1000, {1, 2, 3}));
  }
}

TEST_F(RSSFormat, ExportWritesWhatTheImporterReads) {
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  // Every seventh byte is the escape byte and the rest hold i / 300, so long runs and escapes are
  // mixed through the 32 KB.
  for (int32_t i = 0; i < 0x8000; ++i) machine.Ram->SetByte(i, static_cast<uint8_t>(i % 7 == 0 ? 0xCB : i / 300));
  machine.Cpu->PC = 0xABCD;
  machine.Cpu->SetHL(0x1357);
  TMemoryStream file;
  TEmulatorRSSExporter::ExportTo(file, context);
  // Read parses the exported bytes directly, so the header fields and the single memory block can
  // be checked apart from the importer.
  const TRSSSnapshot snapshot = TRSSSnapshot::Read(file.Bytes());
  EXPECT_EQ(snapshot.Model, 4);
  EXPECT_EQ(snapshot.MachineBlock.size(), 5u);
  EXPECT_EQ(snapshot.ExtraTag, "NULL");
  ASSERT_EQ(snapshot.Memory.size(), 1u);
  TRKFormatTestMachine loaded;
  TRKFormatTestContext loaded_context(loaded);
  // The export leaves the stream position at its end, so it is rewound before the importer reads
  // it.
  file.Seek(0);
  TEmulatorRSSImporter::ImportFrom(file, loaded_context);
  EXPECT_EQ(loaded.Cpu->PC, 0xABCD);
  EXPECT_EQ(loaded.Cpu->GetHL(), 0x1357);
  EXPECT_TRUE(MemoryHolds(*loaded.Ram, 0, TBytes(machine.Ram->Data(), machine.Ram->Data() + 0x8000)));
  // A block of escape bytes that packing would grow past 64 KB is stored.
  for (int32_t i = 0; i < 0x8000; ++i) machine.Ram->SetByte(i, i % 2 ? 0xCB : 0);
  TMemoryStream stored;
  TEmulatorRSSExporter::ExportTo(stored, context);
  const TRSSSnapshot again = TRSSSnapshot::Read(stored.Bytes());
  ASSERT_EQ(again.Memory.size(), 1u);
  EXPECT_EQ(again.Memory[0].Bytes, TBytes(machine.Ram->Data(), machine.Ram->Data() + 0x8000));
}

class MonitorFiles : public testing::Test {
 protected:
  // Each test gets its own temporary folder, and TearDown removes it with everything written
  // there.
  void SetUp() override { Folder = UniqueTempDir("rk_mon"); }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(Folder + name, std::ios::binary) << text;
  }
  void WriteFile(const std::string& name, const TBytes& bytes) {
    std::ofstream(Folder + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  std::string Folder;
};

TEST_F(MonitorFiles, MonImageLoadsAtTheAddressInItsName) {
  // The address is four hex digits from the fourth character of the file name on, whatever the
  // extension. "abcf000" gives F000h, while non-hex digits or a name too short give nothing.
  EXPECT_EQ(MonitorNameAddress("/x/MONC800.MON"), 0xC800);
  EXPECT_EQ(MonitorNameAddress("/x/abcf000"), 0xF000);
  EXPECT_FALSE(MonitorNameAddress("/x/MONXYZW.MON"));
  EXPECT_FALSE(MonitorNameAddress("/x/MON.MON"));
  WriteFile("MONC800.MON", Pattern(0x40));
  WriteFile("MONGAME.MON", Pattern(0x40));
  {
    TFileStream good(Folder + "MONC800.MON", TFileStream::TMode::Read);
    EXPECT_TRUE(TEmulatorMONImporter::Accept(good));
    TFileStream bad(Folder + "MONGAME.MON", TFileStream::TMode::Read);
    EXPECT_FALSE(TEmulatorMONImporter::Accept(bad));
  }
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  TFileStream file(Folder + "MONC800.MON", TFileStream::TMode::Read);
  TEmulatorMONImporter::ImportFrom(file, Folder + "MONC800.MON", context);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0xC800, Pattern(0x40)));
  EXPECT_EQ(machine.Cpu->PC, 0xC800);
  // Loading a MON image starts it at its address and sets RamSelected to 1.
  EXPECT_EQ(machine.RamSelected, 1);
  // An image running past the memory loads up to its end.
  WriteFile("MONFFF0.MON", Pattern(0x40));
  TFileStream high(Folder + "MONFFF0.MON", TFileStream::TMode::Read);
  TEmulatorMONImporter::ImportFrom(high, Folder + "MONFFF0.MON", context);
  // From FFF0h only 10h of the 40h bytes fit below the end of memory.
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0xFFF0, Pattern(0x10)));
}

TEST_F(MonitorFiles, CpuI80LoadsItsMonitorByBaseNameOnlyOnLoad) {
  WriteFile("PROG.I80", Pattern(0x30, 5));
  // Lines give the begin address 1000h, the start address 1010h and the monitor path. The end
  // $102F is 1000h plus the 30h bytes of PROG.I80, minus one.
  WriteFile("PROG.CPU", std::string("1000\r\n1010\r\n../../elsewhere/MONE000.ROM\r\n"));
  WriteFile("MONE000.ROM", Pattern(0x20, 9));
  {
    TFileStream stream(Folder + "PROG.I80", TFileStream::TMode::Read);
    EXPECT_TRUE(TEmulatorCPUI80Importer::Accept(stream));
  }
  for (auto answer : {TSpecialOpenFile::TAnswer::None, TSpecialOpenFile::TAnswer::LoadAndRun}) {
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    context.Answer = answer;
    TFileStream stream(Folder + "PROG.I80", TFileStream::TMode::Read);
    TEmulatorCPUI80Importer::ImportFrom(stream, Folder + "PROG.I80", context);
    // The window shows the monitor path as written, but the file read is the one with the same
    // base name in the program's folder.
    EXPECT_EQ(context.Row("SSOFMonitorName"), std::vector<std::string>{"../../elsewhere/MONE000.ROM"});
    EXPECT_EQ(context.Row("SSOFBeginAddress"), std::vector<std::string>{"$1000"});
    EXPECT_EQ(context.Row("SSOFEndAddress"), std::vector<std::string>{"$102F"});
    EXPECT_EQ(context.Row("SSOFBlockSize"), std::vector<std::string>{"$0030"});
    EXPECT_EQ(context.Row("SSOFStartAddress"), std::vector<std::string>{"$1010"});
    const bool loaded = answer != TSpecialOpenFile::TAnswer::None;
    EXPECT_EQ(MemoryHolds(*machine.Ram, 0xE000, Pattern(0x20, 9)), loaded) << "the monitor only on Load";
    EXPECT_EQ(MemoryHolds(*machine.Ram, 0x1000, Pattern(0x30, 5)), loaded);
    // With answer None nothing loads and PC and RamSelected keep their initial 0.
    EXPECT_EQ(machine.Cpu->PC, loaded ? 0x1010 : 0);
    EXPECT_EQ(machine.RamSelected, loaded ? 1 : 0);
  }
}

TEST_F(MonitorFiles, CpuI80RefusesBadDescriptions) {
  WriteFile("PROG.I80", Pattern(0x10));
  const char* const descriptions[] = {
      "10000\n1000\nSPMX.ROM\n",  // beyond FFFF
      "1000\nXYZ\nSPMX.ROM\n",    // not hexadecimal
      "1000\n1000\nMONITOR.ROM\n",  // no address in characters 4 to 7
      "",
  };
  for (const char* text : descriptions) {
    SCOPED_TRACE(text);
    WriteFile("PROG.CPU", std::string(text));
    TRKFormatTestMachine machine;
    TRKFormatTestContext context(machine);
    TFileStream stream(Folder + "PROG.I80", TFileStream::TMode::Read);
    EXPECT_THROW(TEmulatorCPUI80Importer::ImportFrom(stream, Folder + "PROG.I80", context), EEmulatorError);
    // Each bad description is refused before any window opens or any byte is loaded.
    EXPECT_TRUE(context.Windows.empty());
    EXPECT_EQ(machine.Ram->GetByte(0x1000), 0);
  }
  // SPMX.ROM, the MX's own monitor, is not loaded from the folder.
  WriteFile("PROG.CPU", std::string("1000\n1000\nspmx.rom\n"));
  TRKFormatTestMachine machine;
  TRKFormatTestContext context(machine);
  TFileStream stream(Folder + "PROG.I80", TFileStream::TMode::Read);
  // The name is in lower case and no such file exists in the folder, yet the import succeeds and
  // the program loads.
  TEmulatorCPUI80Importer::ImportFrom(stream, Folder + "PROG.I80", context);
  EXPECT_TRUE(MemoryHolds(*machine.Ram, 0x1000, Pattern(0x10)));
}

}  // namespace
