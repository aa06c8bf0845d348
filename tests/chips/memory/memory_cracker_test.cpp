/*
 * Tests the memory search tool. Search scans a block and builds a list of candidates, each an
 * address and a value type, that either equal a given value or, in unknown mode, fit at each
 * offset. Sieve then narrows that list against new block contents, comparing either with the value
 * last seen at each candidate or with the search value. A separate watch list holds addresses with
 * a type, a value and a frozen flag; Freeze writes the frozen values into a block, and the list
 * can be saved to a text file and loaded back. The type helpers mask values to a type's width and
 * sign-extend them, and reads and writes wrap round the end of the block.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "chips/memory/memory.h"
#include "chips/memory/memory_cracker.h"
#include "framework/stream.h"

namespace {

// The block points into the vector without copying it, so the vector must outlive every use of the
// block.
TCrackBlock BlockOf(std::vector<uint8_t>& bytes) { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }

int CountOfType(const TMemoryCracker& cracker, uint8_t type) {
  int count = 0;
  for (int n = 0; n < cracker.CandidateCount(); ++n) count += cracker.Candidate(n).Type == type;
  return count;
}

std::string TempFile(const std::string& name) {
  // The process id keeps file names apart when several test runs share the temporary directory.
  return testing::TempDir() + "memory_search_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(MemoryCracker, TypeHelpers) {
  struct Row {
    uint8_t type;
    uint32_t value;
    uint32_t masked;
    int64_t extended;
  } rows[] = {
      {CrackByte, 0x123456FF, 0xFF, 255},
      {CrackWord, 0x1234FFFE, 0xFFFE, 65534},
      {CrackLongWord, 0xFFFFFFFF, 0xFFFFFFFF, 4294967295LL},
      {CrackShortInt, 0x123456FF, 0xFF, -1},
      {CrackSmallInt, 0x12348000, 0x8000, -32768},
      {CrackLongInt, 0x80000000, 0x80000000, -2147483648LL},
      {6, 0x12345678, 0, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(CrackMask(row.value, row.type), row.masked) << int(row.type);
    EXPECT_EQ(CrackExtend(row.value, row.type), row.extended) << int(row.type);
  }
  // Reads near the end of the block wrap round to its start.
  std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x55};
  // Reads are little-endian; at offset 3 the bytes 3, 4, 0 and 1 (44h 55h 11h 22h) make 22115544h.
  EXPECT_EQ(CrackReadLong(BlockOf(bytes), 0), 0x44332211u);
  EXPECT_EQ(CrackReadLong(BlockOf(bytes), 3), 0x22115544u);
  std::vector<uint8_t> one = {0xAB};
  // In a one-byte block every byte of the read wraps round to the same cell.
  EXPECT_EQ(CrackReadLong(BlockOf(one), 0), 0xABABABABu);
}

TEST(MemoryCracker, ExactSearchTable) {
  // 300 = 2Ch 01h; FFh FFh FFh FFh is -1 for every signed width.
  std::vector<uint8_t> bytes(32, 0);
  bytes[4] = 0x2C, bytes[5] = 0x01;
  bytes[20] = 0x2C, bytes[21] = 0x01, bytes[22] = 0, bytes[23] = 0;
  for (int i = 10; i < 14; ++i) bytes[size_t(i)] = 0xFF;
  struct Row {
    int64_t value;
    uint8_t types;
    std::vector<std::pair<uint32_t, uint8_t>> found;
  } rows[] = {
      {300, 1 << CrackByte, {}},
      {300, 1 << CrackWord, {{4, CrackWord}, {20, CrackWord}}},
      {300, 1 << CrackLongWord, {{4, CrackLongWord}, {20, CrackLongWord}}},
      {300, 1 << CrackSmallInt, {{4, CrackSmallInt}, {20, CrackSmallInt}}},
      {-1, CrackAllTypes,
       {{10, CrackShortInt}, {10, CrackSmallInt}, {10, CrackLongInt}, {11, CrackShortInt}, {11, CrackSmallInt},
        {12, CrackShortInt}, {12, CrackSmallInt}, {13, CrackShortInt}}},
      {255, 1 << CrackByte | 1 << CrackShortInt, {{10, CrackByte}, {11, CrackByte}, {12, CrackByte}, {13, CrackByte}}},
      {0x1FFFFFFFFLL, CrackAllTypes, {}},
  };
  for (const Row& row : rows) {
    TMemoryCracker cracker;
    cracker.SearchMode = TMemoryCracker::ExactValue;
    cracker.TypeSet = row.types;
    cracker.SearchValue = row.value;
    cracker.Search(BlockOf(bytes));
    std::vector<std::pair<uint32_t, uint8_t>> found;
    for (int n = 0; n < cracker.CandidateCount(); ++n)
      found.push_back({cracker.Candidate(n).Address, cracker.Candidate(n).Type});
    EXPECT_EQ(found, row.found) << row.value << " types " << int(row.types);
  }
}

TEST(MemoryCracker, UnknownSearchCountsEveryFittingOffset) {
  std::vector<uint8_t> bytes(65536, 0);
  TMemoryCracker cracker;
  cracker.SearchMode = TMemoryCracker::UnknownValue;
  cracker.Search(BlockOf(bytes));
  // This relies on the default type set covering all six types; an offset counts only where the
  // whole value fits, which gives 65 536 byte offsets, 65 535 word offsets and 65 533 long offsets
  // for each signedness.
  EXPECT_EQ(cracker.CandidateCount(), 65536 + 65535 + 65533 + 65536 + 65535 + 65533);
  EXPECT_EQ(CountOfType(cracker, CrackLongInt), 65533);
  // BCD bits alone search nothing; neither do the inert modes.
  cracker.TypeSet = CrackTypeBitBCD | CrackTypeBitCompactBCD;
  cracker.Search(BlockOf(bytes));
  EXPECT_EQ(cracker.CandidateCount(), 0);
  cracker.TypeSet = CrackAllTypes;
  // A range search also yields no candidates.
  cracker.SearchMode = TMemoryCracker::RangeOfValues;
  cracker.Search(BlockOf(bytes));
  EXPECT_EQ(cracker.CandidateCount(), 0);
}

TEST(MemoryCracker, BlocksSmallerThanAType) {
  std::vector<uint8_t> bytes = {7, 0};
  TMemoryCracker cracker;
  cracker.SearchMode = TMemoryCracker::UnknownValue;
  cracker.Search(BlockOf(bytes));
  // Two byte offsets and one word offset, for both signednesses; a four-byte value does not fit.
  EXPECT_EQ(cracker.CandidateCount(), 2 + 1 + 2 + 1);  // bytes and words only
}

TEST(MemoryCracker, EmptyBlockIsSkipped) {
  TMemoryCracker cracker;
  std::vector<uint8_t> bytes(16, 5);
  cracker.SearchMode = TMemoryCracker::UnknownValue;
  cracker.Search(BlockOf(bytes));
  ASSERT_GT(cracker.CandidateCount(), 0);
  // A frozen watch is added so that Freeze over the empty block has something it could write.
  cracker.AddWatch(3, CrackByte, 9, true);
  TCrackBlock empty;
  cracker.Sieve(empty);
  cracker.Freeze(empty);
  EXPECT_GT(cracker.CandidateCount(), 0);  // a sieve over nothing keeps the list
  // A search over an empty block, unlike a sieve, clears the list.
  cracker.Search(empty);
  EXPECT_EQ(cracker.CandidateCount(), 0);
  TMemory memory(nullptr, "Memory");  // size 0
  cracker.Search(memory);
  // Freeze over a zero-size memory runs with a frozen watch present.
  cracker.Freeze(memory);
  EXPECT_EQ(cracker.CandidateCount(), 0);
}

TEST(MemoryCracker, SieveUnknownComparesAgainstLastValues) {
  std::vector<uint8_t> bytes = {10, 20, 30, 40};
  TMemoryCracker cracker;
  cracker.SearchMode = TMemoryCracker::UnknownValue;
  // Two types at four addresses give eight candidates.
  cracker.TypeSet = 1 << CrackByte | 1 << CrackShortInt;
  cracker.Search(BlockOf(bytes));
  ASSERT_EQ(cracker.CandidateCount(), 8);
  bytes = {11, 20, 29, 0x90};  // 0x90: larger unsigned, smaller signed
  cracker.CompareMode = TMemoryCracker::Increased;
  // With Increased, address 0 (10 to 11) stays under both types, addresses 1 and 2 go, and address
  // 3 stays only as an unsigned byte: 144 is more than 40, but -112 is not.
  cracker.Sieve(BlockOf(bytes));
  std::vector<std::pair<uint32_t, uint8_t>> kept;
  for (int n = 0; n < cracker.CandidateCount(); ++n) kept.push_back({cracker.Candidate(n).Address, cracker.Candidate(n).Type});
  EXPECT_EQ(kept, (std::vector<std::pair<uint32_t, uint8_t>>{{0, CrackByte}, {0, CrackShortInt}, {3, CrackByte}}));
  // Kept candidates now compare with 11 and 90h.
  cracker.CompareMode = TMemoryCracker::Unchanged;
  bytes = {11, 0, 0, 0x91};
  // Unchanged keeps the two candidates at address 0, still 11, and drops address 3, whose 90h
  // became 91h.
  cracker.Sieve(BlockOf(bytes));
  ASSERT_EQ(cracker.CandidateCount(), 2);
  EXPECT_EQ(cracker.Candidate(0).Address, 0u);
  EXPECT_EQ(cracker.Candidate(1).Address, 0u);
  struct Row {
    TMemoryCracker::TCompareMode mode;
    uint8_t now;
    int kept;
  } rows[] = {{TMemoryCracker::Changed, 11, 0},
              {TMemoryCracker::Changed, 12, 2},
              {TMemoryCracker::Decreased, 10, 2},
              {TMemoryCracker::Decreased, 0xF0, 1}};  // the signed byte fell, the unsigned rose
  for (const Row& row : rows) {
    // Each row works on a copy, so it starts from the same two candidates at address 0.
    TMemoryCracker c = cracker;
    std::vector<uint8_t> now = {row.now, 0, 0, 0};
    c.CompareMode = row.mode;
    c.Sieve(BlockOf(now));
    EXPECT_EQ(c.CandidateCount(), row.kept) << int(row.mode) << " " << int(row.now);
  }
}

TEST(MemoryCracker, SieveExactValue) {
  std::vector<uint8_t> bytes = {5, 5, 5, 5};
  TMemoryCracker cracker;
  cracker.TypeSet = 1 << CrackByte;
  cracker.SearchValue = 5;
  cracker.Search(BlockOf(bytes));
  ASSERT_EQ(cracker.CandidateCount(), 4);
  bytes = {4, 5, 4, 5};
  cracker.SearchValue = 5;
  // Only addresses 1 and 3, which still hold 5, survive the sieve.
  cracker.Sieve(BlockOf(bytes));
  ASSERT_EQ(cracker.CandidateCount(), 2);
  EXPECT_EQ(cracker.Candidate(0).Address, 1u);
  EXPECT_EQ(cracker.Candidate(1).Address, 3u);
}

TEST(MemoryCracker, WatchListRulesAndFreeze) {
  TMemoryCracker cracker;
  cracker.AddWatch(0x10, CrackWord, 0x12345, true);
  // The stored value is masked to the type, so 1ABCDh is kept as ABCDh.
  cracker.AddWatch(0x10, CrackWord, 0x1ABCD, true);  // same address and type: new value
  // The value -1 is masked to FFh; this watch is not frozen, so Freeze leaves CDh at 10h.
  cracker.AddWatch(0x10, CrackByte, -1);              // another type: another entry
  ASSERT_EQ(cracker.WatchCount(), 2);
  EXPECT_EQ(cracker.Watch(0).Value, 0xABCDu);
  EXPECT_EQ(cracker.Watch(1).Value, 0xFFu);
  cracker.AddWatch(0xFFFFFFFEu, CrackLongInt, -2, true);  // wraps round the block
  // 20h wraps to offset 0, so a write there would overwrite the FFh that byte 0 is expected to
  // hold.
  cracker.AddWatch(0x20, 9, 0x77, true);                   // no such type: writes nothing
  std::vector<uint8_t> bytes(0x20, 0);
  cracker.Freeze(BlockOf(bytes));
  EXPECT_EQ(bytes[0x10], 0xCD);
  EXPECT_EQ(bytes[0x11], 0xAB);
  // 0xFFFFFFFE mod 32 = 30: FEh FFh at 30 and 31, FFh FFh at 0 and 1.
  EXPECT_EQ(bytes[30], 0xFE);
  EXPECT_EQ(bytes[31], 0xFF);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFF);
  // The four-byte write stops at byte 1.
  EXPECT_EQ(bytes[2], 0);

  // Leading spaces are accepted; 70 000 masked to 16 bits is 70 000 - 65 536 = 4464.
  EXPECT_TRUE(cracker.SetWatchValueText(0, " 70000"));
  EXPECT_EQ(cracker.Watch(0).Value, 70000u & 0xFFFF);
  // Text that does not parse returns false and leaves the value as it was.
  EXPECT_FALSE(cracker.SetWatchValueText(0, "lots"));
  EXPECT_EQ(cracker.Watch(0).Value, 70000u & 0xFFFF);
  // An index outside the list also returns false.
  EXPECT_FALSE(cracker.SetWatchValueText(99, "1"));

  TMemoryCracker full;
  for (int n = 0; n < 1001; ++n) full.AddWatch(uint32_t(n), CrackByte, n);
  // The list stops at 1000 entries: the 1001st add is dropped, so the last entry is the one for
  // address 999.
  EXPECT_EQ(full.WatchCount(), 1000);
  EXPECT_EQ(full.Watch(999).Address, 999u);
}

TEST(MemoryCracker, AddCandidatesCopiesExtendedValues) {
  std::vector<uint8_t> bytes = {0xFE, 0x01, 0x02};
  TMemoryCracker cracker;
  cracker.SearchMode = TMemoryCracker::UnknownValue;
  cracker.TypeSet = 1 << CrackShortInt;
  cracker.Search(BlockOf(bytes));
  ASSERT_EQ(cracker.CandidateCount(), 3);
  // Starting at index 1, the count of 99 is cut to the two candidates left, at addresses 1 and 2.
  cracker.AddCandidates(1, 99);
  ASSERT_EQ(cracker.WatchCount(), 2);
  EXPECT_EQ(cracker.Watch(0).Address, 1u);
  cracker.ClearWatchList();
  cracker.AddAllCandidates();
  ASSERT_EQ(cracker.WatchCount(), 3);
  // The value is stored as the masked byte FEh, not widened to 32 bits.
  EXPECT_EQ(cracker.Watch(0).Value, 0xFEu);
  EXPECT_EQ(cracker.Watch(0).ValueType, CrackShortInt);
  EXPECT_FALSE(cracker.Watch(0).Frozen);
  EXPECT_EQ(cracker.Watch(0).Description, "");
}

TEST(MemoryCracker, WatchFileRoundTrip) {
  std::string path = TempFile("watch.txt");
  TMemoryCracker cracker;
  // A top-of-range address, a 32-bit value and a description with quotes test how the file encodes
  // each field.
  cracker.AddWatch(0xFFFF8000u, CrackLongWord, 0xDEADBEEFu, true, "Lives \"left\"");
  cracker.AddWatch(0x5C00, CrackSmallInt, -3, false, "");
  cracker.SaveWatchList(path);
  std::string text;
  for (uint8_t b : ReadWholeFile(path)) text += char(b);
  EXPECT_NE(text.find("group MemoryCracker"), std::string::npos);
  // Entries are written as numbered Variable groups inside a MemoryCracker group.
  EXPECT_NE(text.find("group Variable1"), std::string::npos);

  TMemoryCracker loaded;
  // The watch added beforehand is replaced, not kept, so the count is 2 rather than 3.
  loaded.AddWatch(1, CrackByte, 1);
  loaded.LoadWatchList(path);
  ASSERT_EQ(loaded.WatchCount(), 2);
  EXPECT_EQ(loaded.Watch(0).Address, 0xFFFF8000u);
  EXPECT_EQ(loaded.Watch(0).Value, 0xDEADBEEFu);
  EXPECT_TRUE(loaded.Watch(0).Frozen);
  EXPECT_EQ(loaded.Watch(0).Description, "Lives \"left\"");
  EXPECT_EQ(loaded.Watch(0).ValueType, CrackLongWord);
  // -3 masked to a SmallInt is FFFDh.
  EXPECT_EQ(loaded.Watch(1).Value, 0xFFFDu);
  EXPECT_EQ(loaded.Watch(1).ValueType, CrackSmallInt);

  // A missing file leaves the list alone.
  loaded.LoadWatchList(TempFile("missing.txt"));
  EXPECT_EQ(loaded.WatchCount(), 2);
  std::filesystem::remove(path);
}

TEST(MemoryCracker, WatchFileCountIsBounded) {
  // A huge count must neither loop for ages nor fill the list past its limit;
  // missing entries come in as defaults and merge into one.
  std::string path = TempFile("huge.txt");
  // Address -1 is read back as FFFFFFFFh, and ValueType 300 comes back as 255, which no type uses.
  std::string text = "group MemoryCracker\r\n  Count = 2147483647\r\n  group Variable0\r\n    Address = -1\r\n"
                     "    Value = 7\r\n    ValueType = 300\r\n    Frozen = 1\r\n  end\r\nend\r\n";
  WriteWholeFile(path, text.data(), text.size());
  TMemoryCracker cracker;
  cracker.LoadWatchList(path);
  ASSERT_EQ(cracker.WatchCount(), 2);
  EXPECT_EQ(cracker.Watch(0).Address, 0xFFFFFFFFu);
  EXPECT_EQ(cracker.Watch(0).ValueType, 255);
  EXPECT_EQ(cracker.Watch(1).Address, 0u);
  std::vector<uint8_t> bytes(8, 0);
  cracker.Freeze(BlockOf(bytes));
  // The 255-type entry writes nothing, and the default entry is not frozen, so the block stays all
  // zero.
  EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0));
  std::filesystem::remove(path);
}
