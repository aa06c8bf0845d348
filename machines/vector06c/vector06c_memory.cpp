// The Vector-06C's memory map: ROM over 0000-7FFF until a program switches
// it out, and the RAM disk, which can stand in for a window of the address
// space or receive every stack access.
//
// The map spans three blocks (RAM, ROM, RAM disk), a write to video memory
// must first complete the picture, and stack accesses are told apart by the
// processor's StackFlag, so the hooks test a few precomputed bounds rather
// than paging through one block with TMemoryPager.
#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "machines/vector06c/vector06c.h"

namespace {

// The RAM-disk window of each RAMDiskAsRAMBlock value: first address, size.
struct TWindow {
  uint32_t Start, Size;
};
constexpr TWindow Windows[4] = {{0xA000, 0x4000}, {0xA000, 0x6000}, {0x8000, 0x6000}, {0x8000, 0x8000}};

}  // namespace

void TVector06C::UpdateMemoryMap() {
  RAMDiskBlockAsRAM &= 3;
  RAMDiskBlockAsStack &= 3;
  RAMDiskAsRAMBlock &= 3;
  RamBytes = Ram->Data();
  RomBytes = Rom->Data();
  DiskBytes = Disk->Data();
  RomEnd = ROMActive ? RomSize : 0;
  WindowStart = Windows[RAMDiskAsRAMBlock].Start;
  WindowSize = RAMDiskAsRAMEnabled ? Windows[RAMDiskAsRAMBlock].Size : 0;
  WindowBase = RAMDiskBlockAsRAM * 0x10000;
  StackBase = RAMDiskBlockAsStack * 0x10000;
  StackToDisk = RAMDiskAsStackEnabled;
}

void TVector06C::WriteRAMDiskControl(uint8_t value) {
  RAMDiskBlockAsRAM = static_cast<uint8_t>(~value & 3);  // bits 0-1 are inverted
  RAMDiskBlockAsStack = static_cast<uint8_t>(value >> 2 & 3);
  RAMDiskAsStackEnabled = (value & 0x10) != 0;
  RAMDiskAsRAMEnabled = (value & 0x20) != 0;
  RAMDiskAsRAMBlock = static_cast<uint8_t>(value >> 6 & 3);
  UpdateMemoryMap();
}

void TVector06C::BindMemoryHooks() {
  Cpu->OnReadByte.Bind<&TVector06C::ReadByte>(this);
  Cpu->OnWriteByte.Bind<&TVector06C::WriteByte>(this);
}

uint8_t TVector06C::ReadByte(uint16_t address) {
  if (StackToDisk && Cpu->StackFlag) {
    EddAccessed = true;
    return DiskBytes[StackBase + address];
  }
  if (address < RomEnd) return RomBytes[address];
  if (address - WindowStart < WindowSize) {
    EddAccessed = true;
    return DiskBytes[WindowBase + address];
  }
  return RamBytes[address];
}

void TVector06C::WriteByte(uint16_t address, uint8_t value) {
  if (StackToDisk && Cpu->StackFlag) {
    EddAccessed = true;
    DiskBytes[StackBase + address] = value;
    return;
  }
  if (address - WindowStart < WindowSize) {
    EddAccessed = true;
    DiskBytes[WindowBase + address] = value;
    return;
  }
  // Video memory: the picture is completed with the old byte first; an
  // equal byte changes nothing, so it costs no drawing.
  if (address >= 0x8000) {
    if (RamBytes[address] == value) return;
    if (Video_MemoryChange) {
      NewPosition = Cpu->LocalTacts;
      DrawUpTo();
    }
    RowChanged(static_cast<uint8_t>(address));
  }
  RamBytes[address] = value;
}
