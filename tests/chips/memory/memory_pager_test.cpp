// TMemoryPager: windows onto pages of a block, ROM windows ignoring writes,
// offsets outside the block refused.
#include <gtest/gtest.h>

#include "chips/memory/memory.h"
#include "chips/memory/memory_pager.h"

// With 13 address bits each window is 0x2000 bytes. Window 0 shows page 3 (block offset 0x6000)
// read-only, and window 7 (0xE000-0xFFFF) shows page 1 writable.
TEST(MemoryPager, WindowsShowTheirPagesAndRomIgnoresWrites) {
  TMemory block(nullptr, "Memory");
  block.SetSize(4 * 0x2000);
  for (int page = 0; page < 4; ++page) block.SetByte(page * 0x2000 + 5, static_cast<uint8_t>(0xA0 + page));
  TMemoryPager<13> pager(&block);  // 8 KiB windows, eight of them
  pager.Map(0, 3 * 0x2000, false);  // ROM
  pager.Map(7, 1 * 0x2000, true);
  // 0x0005 falls in window 0 and reaches block byte 0x6005, set to 0xA3 above. 0xE005 falls in
  // window 7 and reaches 0x2005, set to 0xA1.
  EXPECT_EQ(pager.Read(0x0005), 0xA3);
  EXPECT_EQ(pager.Read(0xE005), 0xA1);
  EXPECT_EQ(pager.BlockOffset(0xE005), 0x2005);

  pager.Write(0x0005, 0x11);
  EXPECT_EQ(block.GetByte(3 * 0x2000 + 5), 0xA3) << "a ROM window ignores writes";
  EXPECT_EQ(pager.Read(0x0005), 0xA3);
  pager.Write(0xE005, 0x22);
  EXPECT_EQ(block.GetByte(0x2005), 0x22);
  EXPECT_FALSE(pager.IsWritable(0));
  EXPECT_TRUE(pager.IsWritable(7));
}

// Negative offsets, an offset not on a 0x4000 boundary, one equal to the block size and the
// largest int32 are not pages. Map then puts page 0 in the window, so 0xC000 (window 3) reads byte
// 0.
TEST(MemoryPager, OffsetsThatAreNotPagesOfTheBlockShowPageZero) {
  TMemory block(nullptr, "Memory");
  block.SetSize(2 * 0x4000);
  block.SetByte(0, 0x5A);
  TMemoryPager<14> pager(&block);
  for (int32_t offset : {-0x4000, 0x4001, 2 * 0x4000, 0x7FFFFFFF}) {
    EXPECT_FALSE(pager.IsPage(offset)) << offset;
    pager.Map(3, offset, true);
    EXPECT_EQ(pager.PageOffset(3), 0) << offset;
    EXPECT_EQ(pager.Read(0xC000), 0x5A) << offset;
  }
  EXPECT_TRUE(pager.IsPage(0x4000));
}

TEST(MemoryPager, RemapFollowsAResizedBlock) {
  TMemory block(nullptr, "Memory");
  block.SetSize(4 * 0x4000);
  TMemoryPager<14> pager(&block);
  pager.Map(1, 3 * 0x4000, true);
  // Remap checks each mapped offset against the new size. 3 * 0x4000 is past a two-page block, so
  // window 1 falls back to page 0 and writes at 0x4000 land in byte 0.
  block.SetSize(2 * 0x4000);  // page 3 is gone, and the bytes moved
  pager.Remap();
  EXPECT_EQ(pager.PageOffset(1), 0);
  pager.Write(0x4000, 0x77);
  EXPECT_EQ(block.GetByte(0), 0x77);
}
