#include "machines/nes/nes_cartridge.h"

#include <algorithm>
#include <cstring>

#include "chips/memory/memory.h"

namespace {

// Offset of a page index inside a block: taken modulo the block size, so
// bank numbers beyond the chip wrap as the address lines do.
int32_t WrappedOffset(int64_t page, int32_t page_size, int32_t block_size) {
  if (block_size <= 0) return 0;
  int64_t offset = (page * page_size) % block_size;
  if (offset < 0) offset += block_size;
  return static_cast<int32_t>(offset);
}

// Mapper 1's mirroring bits: one screen (lower, upper), vertical, horizontal.
struct TMapper1Mirroring {
  int32_t Mode;
  int32_t Xor;
};
constexpr TMapper1Mirroring Mapper1Mirroring[4] = {
    {MirrorSingleLower, 0}, {MirrorSingleUpper, 0}, {MirrorVertical, 2048}, {MirrorHorizontal, 1024}};

}  // namespace

TNES_Cartridge::TNES_Cartridge(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  PrgBlock = new TMemory(machine, Name() + "_SROM");
  ChrBlock = new TMemory(machine, Name() + "_VROM");
  SramBlock = new TMemory(machine, Name() + "_SRAM");
  // The cartridge keeps its contents over the console's reset; a loaded
  // state restores the sizes of all three.
  for (TMemory* block : {PrgBlock, ChrBlock, SramBlock}) {
    block->ClearOnReset = false;
    block->KeepSizeOnLoad = false;
  }
  Prg.SetBlock(PrgBlock);
  Chr.SetBlock(ChrBlock);
  Eject();
}

uint8_t TNES_Cartridge::CpuRead(uint16_t address) const {
  if (address >= 0x8000) return ReadPRG(address);
  if (address >= 0x6000) {
    const int32_t offset = address & 0x1FFF;
    return offset < SramBlock->Size() ? SramBlock->GetByte(offset) : 0;
  }
  return 0;
}

void TNES_Cartridge::CpuWrite(uint16_t address, uint8_t value) {
  if (address >= 0x8000) {
    if (Mapper == 1) WriteMapper1(address, value);
    return;
  }
  if (address >= 0x6000) {
    const int32_t offset = address & 0x1FFF;
    if (offset < SramBlock->Size()) SramBlock->SetByte(offset, value);
  }
}

void TNES_Cartridge::Eject() {
  PrgBlock->SetSize(1);
  ChrBlock->SetSize(1);
  SramBlock->SetSize(0);
  PrgBlock->Clear();
  ChrBlock->Clear();
  PRGPages.fill(0);
  CHRPages.fill(0);
  CHRRAM = false;
  Mapper = 0;
  HasCHR_ROM = false;
  MirrorXor = 0;
  MapperRegisters = {ControlAtPowerUp, 0, 0, 0};
  ShiftCount = ShiftValue = 0;
  ApplyPages();
}

void TNES_Cartridge::Insert(const std::vector<uint8_t>& prg, const std::vector<uint8_t>& chr, bool battery_ram) {
  PrgBlock->SetSize(static_cast<int32_t>(prg.size()));
  if (!prg.empty()) std::memcpy(PrgBlock->Data(), prg.data(), prg.size());
  ChrBlock->SetSize(static_cast<int32_t>(chr.size()));
  if (!chr.empty()) std::memcpy(ChrBlock->Data(), chr.data(), chr.size());
  SramBlock->SetSize(battery_ram ? BatteryRAMSize : 0);
  SramBlock->Clear();
  ApplyPages();
}

void TNES_Cartridge::SelectMapper(int32_t mapper) {
  HasCHR_ROM = ChrBlock->Size() > 0;
  Mapper = mapper;
  ApplyStartState();
}

void TNES_Cartridge::ApplyStartState() {
  if (Mapper == 0 || Mapper == 1) LayOutMapper0();
  if (Mapper == 1) {
    MapperRegisters = {ControlAtPowerUp, 0, 0, 0};
    ShiftCount = ShiftValue = 0;
    ApplyMapper1Banks();
  }
}

void TNES_Cartridge::SetMirroring(int32_t mode) {
  ++PatternChanges;
  MirrorMode = mode >= MirrorHorizontal && mode <= MirrorFourScreens ? mode : MirrorHorizontal;
}

void TNES_Cartridge::MapPRG(int first_window, int count, int32_t page) {
  for (int i = 0; i < count; ++i) {
    const int window = first_window + i;
    PRGPages[static_cast<size_t>(window)] = WrappedOffset(int64_t{page} + i, PRGPageSize, PrgBlock->Size());
    Prg.Map(window, PRGPages[static_cast<size_t>(window)], false);
  }
  OnBanksChanged();
}

void TNES_Cartridge::MapCHR(int first_window, int count, int32_t page) {
  for (int i = 0; i < count; ++i) {
    const int window = first_window + i;
    CHRPages[static_cast<size_t>(window)] = WrappedOffset(int64_t{page} + i, CHRPageSize, ChrBlock->Size());
    Chr.Map(window, CHRPages[static_cast<size_t>(window)], CHRRAM);
  }
  ++PatternChanges;
}

// Points every window at its recorded page again (after the blocks were
// resized or a state loaded).
void TNES_Cartridge::ApplyPages() {
  for (int window = 0; window < 16; ++window) {
    int32_t& offset = PRGPages[static_cast<size_t>(window)];
    offset = WrappedOffset(offset / PRGPageSize, PRGPageSize, PrgBlock->Size());
    Prg.Map(window, offset, false);
  }
  for (int window = 0; window < 8; ++window) {
    int32_t& offset = CHRPages[static_cast<size_t>(window)];
    offset = WrappedOffset(offset / CHRPageSize, CHRPageSize, ChrBlock->Size());
    Chr.Map(window, offset, CHRRAM);
  }
  ++PatternChanges;
  OnBanksChanged();
}

// 16 KiB at 8000h and C000h (a 16 KiB program shows twice), 8 KiB of
// patterns: the cartridge's own, or pattern RAM it brings.
void TNES_Cartridge::LayOutMapper0() {
  if (!HasCHR_ROM) {
    ChrBlock->SetSize(CHRRAMSize);
    CHRRAM = true;
  }
  MapPRG(8, 4, 0);
  MapPRG(12, 4, 4);
  MapCHR(0, 8, 0);
}

void TNES_Cartridge::ApplyMapper1Banks() {
  const uint8_t control = MapperRegisters[Control];
  const int32_t bank = MapperRegisters[PRGBank] & 0x0F;
  switch ((control >> 2) & 3) {
    case 0:
    case 1:  // 32 KiB, the low bit of the bank number ignored
      MapPRG(8, 8, (bank >> 1) * 8);
      break;
    case 2:  // first bank fixed at 8000h, 16 KiB switched at C000h
      MapPRG(8, 4, 0);
      MapPRG(12, 4, bank * 4);
      break;
    default:  // 16 KiB switched at 8000h, last bank fixed at C000h
      MapPRG(8, 4, bank * 4);
      MapPRG(12, 4, (PrgBlock->Size() - 16384) / PRGPageSize);
      break;
  }
  if (control & 0x10) {  // two 4 KiB banks
    MapCHR(0, 4, MapperRegisters[CHRBank0] * 4);
    MapCHR(4, 4, MapperRegisters[CHRBank1] * 4);
  } else {  // one 8 KiB bank, the low bit ignored
    MapCHR(0, 8, (MapperRegisters[CHRBank0] >> 1) * 8);
  }
}

// Five writes of bit 0, lowest bit first; the address of the fifth picks
// the register. A write with bit 7 set abandons the load.
void TNES_Cartridge::WriteMapper1(uint16_t address, uint8_t value) {
  if (value & 0x80) {
    ShiftCount = ShiftValue = 0;
    MapperRegisters[Control] |= 0x0C;
    ApplyMapper1Banks();
    return;
  }
  ShiftValue = static_cast<uint8_t>(ShiftValue | (value & 1) << ShiftCount);
  if (++ShiftCount < 5) return;
  const int target = (address >> 13) - 4;
  MapperRegisters[static_cast<size_t>(target)] = ShiftValue;
  ShiftCount = ShiftValue = 0;
  if (target == Control) {
    const TMapper1Mirroring& mirroring = Mapper1Mirroring[MapperRegisters[Control] & 3];
    MirrorMode = mirroring.Mode;
    MirrorXor = mirroring.Xor;
    ++PatternChanges;
  }
  ApplyMapper1Banks();
}

void TNES_Cartridge::Reset() {
  TDevice::Reset();
  // An empty slot stays empty; a cartridge starts over in its mapper's
  // start state with its program, patterns and battery RAM kept.
  if (PrgBlock->Size() <= 1) return;
  ApplyStartState();
}
