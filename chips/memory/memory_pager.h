#pragma once
// Paging as most machines do it: the processor's address space cut into
// windows of 2^WindowBits bytes, each showing one page of a memory block.
// Reads and writes go straight through a pointer per window; a ROM window
// sends its writes to a scratch page, so a write costs no test.
#include <array>
#include <cstdint>
#include <memory>

#include "chips/memory/memory.h"

template <int WindowBits, int AddressBits = 16>
class TMemoryPager {
 public:
  static constexpr int32_t WindowSize = 1 << WindowBits;
  static constexpr int WindowCount = 1 << (AddressBits - WindowBits);
  static constexpr uint32_t OffsetMask = WindowSize - 1;

  explicit TMemoryPager(TMemory* block = nullptr) : Block(block), Scratch(new uint8_t[WindowSize]()) {
    Offsets.fill(0);
    Writable.fill(false);
    Remap();
  }

  // The block whose pages the windows show; every window shows page 0.
  void SetBlock(TMemory* block) {
    Block = block;
    Offsets.fill(0);
    Remap();
  }

  // A whole page inside the block, at a multiple of the window size.
  bool IsPage(int32_t offset) const {
    return Block && offset >= 0 && offset % WindowSize == 0 && offset <= Block->Size() - WindowSize;
  }

  // Shows the page at a block offset in a window. An offset that is not a
  // page of the block shows page 0: a slip never reaches past the block.
  void Map(int window, int32_t offset, bool writable) {
    Offsets[window] = IsPage(offset) ? offset : 0;
    Writable[window] = writable;
    Point(window);
  }

  // Points every window at its page again, after the block was resized.
  void Remap() {
    for (int window = 0; window < WindowCount; ++window) {
      if (!IsPage(Offsets[window])) Offsets[window] = 0;
      Point(window);
    }
  }

  int32_t PageOffset(int window) const { return Offsets[window]; }
  bool IsWritable(int window) const { return Writable[window]; }
  // Offset in the block of the byte an address shows.
  int32_t BlockOffset(uint32_t address) const {
    return Offsets[address >> WindowBits] + static_cast<int32_t>(address & OffsetMask);
  }

  uint8_t Read(uint32_t address) const { return ReadPointers[address >> WindowBits][address & OffsetMask]; }
  // The bytes a window shows, for machines that hand them to a processor.
  const uint8_t* WindowData(int window) const { return ReadPointers[window]; }
  void Write(uint32_t address, uint8_t value) { WritePointers[address >> WindowBits][address & OffsetMask] = value; }

 private:
  void Point(int window) {
    // Without a block (or one smaller than a window) the scratch page stands in.
    uint8_t* page = Block && Block->Size() >= WindowSize ? Block->Data() + Offsets[window] : Scratch.get();
    ReadPointers[window] = page;
    WritePointers[window] = Writable[window] ? page : Scratch.get();
  }

  TMemory* Block;
  std::unique_ptr<uint8_t[]> Scratch;
  std::array<int32_t, WindowCount> Offsets;
  std::array<bool, WindowCount> Writable;
  std::array<uint8_t*, WindowCount> ReadPointers{};
  std::array<uint8_t*, WindowCount> WritePointers{};
};
