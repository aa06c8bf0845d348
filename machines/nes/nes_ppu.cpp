/*
 * Gives the processor its view of the picture processor: the eight registers and the 14-bit
 * picture address space. Pattern addresses go to the cartridge, name tables through the mirroring
 * table, and 3F00h upward to the palette block. Name-table and palette writes pass through
 * SetVideoByte, whose Generation count the line cache compares. Writes to registers 5 and 6 share
 * VToggle to build t in two halves, and reading the status register clears it.
 */
#include "machines/nes/nes_ppu.h"

#include "chips/memory/memory.h"
#include "machines/nes/nes_cartridge.h"

// Each line cache entry covers one of the 240 picture lines. The 4 KiB palette block is indexed by
// address minus 3000h, so 3F10h lands at F10h.
TNES_PPU::TNES_PPU(TMachine* machine, std::string name, TNES_Cartridge* cartridge)
    : TDevice(machine, std::move(name)), Cartridge(cartridge) {
  // Pattern memory lives on the cartridge; this block only takes part in
  // reset and the saved state.
  PatternBlock = new TMemory(machine, Name() + "_Memory");
  PatternBlock->SetSize(8192);
  NameTables = new TMemory(machine, Name() + "_VRAM");
  NameTables->SetSize(4096);
  Palette = new TMemory(machine, Name() + "_PRAM");
  Palette->SetSize(4096);
  Sprites = new TMemory(machine, Name() + "_SPRRAM");
  Sprites->SetSize(256);
  LineCache.resize(240);
}

uint8_t TNES_PPU::ReadVideo(uint16_t address) const {
  address &= 0x3FFF;
  // With no cartridge, pattern reads give 0 and writes are dropped.
  if (address < 0x2000) return Cartridge ? Cartridge->PpuRead(address) : 0;
  if (address < 0x3F00) return NameTables->GetByte(NameTableOffset(address));
  return Palette->GetByte(address - 0x3000) & 0x3F;
}

void TNES_PPU::WriteVideo(uint16_t address, uint8_t value) {
  address &= 0x3FFF;
  if (address < 0x2000) {
    if (Cartridge) Cartridge->PpuWrite(address, value);
    return;
  }
  if (address < 0x3F00) {
    SetVideoByte(*NameTables, NameTableOffset(address), value);
    return;
  }
  value &= 0x3F;
  SetVideoByte(*Palette, address - 0x3000, value);
  // A colour-0 write (3F00h, 3F10h, ...) goes to all eight entries F00h..F1Ch. A write with its
  // low two bits set is also stored at PaletteBase plus its low five bits, so 3F25h also sets
  // F05h.
  if ((address & 0x0F) == 0) {
    // A colour 0 of any group is the backdrop of all of them.
    for (int32_t entry = 0; entry < 0x20; entry += 4) SetVideoByte(*Palette, PaletteBase + entry, value);
  } else if (address & 3) {
    SetVideoByte(*Palette, PaletteBase + (address & 0x1F), value);
  }
}

// Programs rewrite the same values frame after frame; only a change makes
// the lines drawn before out of date.
void TNES_PPU::SetVideoByte(TMemory& block, int32_t offset, uint8_t value) {
  // An unchanged value skips the Generation bump, so cached lines stay usable.
  if (block.GetByte(offset) == value) return;
  block.SetByte(offset, value);
  ++Generation;
}

uint8_t TNES_PPU::ReadRegister(int reg) {
  switch (reg & 7) {
    case 2: {
      // The low five bits come from the last value written. The read clears the vertical-blank
      // flag and VToggle, so the next register 5 or 6 write counts as the first of a pair.
      const uint8_t result = static_cast<uint8_t>((Latch & 0x1F) | PPU2);
      PPU2 &= static_cast<uint8_t>(~StatusVerticalBlank);
      VToggle = false;
      return result;
    }
    case 7:
      // Buffered, palette included: the read returns the previous fetch.
      Latch = VRAMBuffer;
      VRAMBuffer = ReadVideo(VAddress);
      VAddress = static_cast<uint16_t>(VAddress + Increment());
      return Latch;
    default:
      return Latch;
  }
}

void TNES_PPU::WriteRegister(int reg, uint8_t value) {
  Latch = value;
  switch (reg & 7) {
    case 0:
      PPU0 = value;
      // Control bits 0-1 become the name-table bits 10-11 of t.
      TempAddress = static_cast<uint16_t>((TempAddress & 0xF3FF) | (value & 3) << 10);
      break;
    case 1:
      PPU1 = value;
      break;
    case 2:
      break;
    case 3:
      PPU3 = value;
      // With PPU3 = 3, five writes fill bytes 3..7 through the counter. PPU3 has then reached 8,
      // and later writes go to memory[PPU3].
      FirstEightCounter = value & 7;
      break;
    case 4: {
      uint8_t* memory = Sprites->Data();
      if (FirstEightCounter < 8)
        memory[FirstEightCounter++] = value;
      else if (PPU3 > 7)
        memory[PPU3] = value;
      ++PPU3;
      break;
    }
    case 5:
      if (!VToggle) {
        // First write: value 2Dh gives coarse X 5 in t bits 0-4 and fine X 5.
        TempAddress = static_cast<uint16_t>((TempAddress & 0xFFE0) | value >> 3);
        ScrollX = value & 7;
      } else {
        // Second write: coarse Y goes to bits 5-9 and fine Y to bits 12-14. Mask 8C1Fh keeps the
        // name-table and coarse X bits.
        TempAddress = static_cast<uint16_t>((TempAddress & 0x8C1F) | (value >> 3) << 5 | (value & 7) << 12);
      }
      VToggle = !VToggle;
      break;
    case 6:
      if (!VToggle) {
        // The high byte keeps six bits and clears bit 14. Only the second write copies t into v.
        TempAddress = static_cast<uint16_t>((TempAddress & 0x00FF) | (value & 0x3F) << 8);
      } else {
        TempAddress = static_cast<uint16_t>((TempAddress & 0xFF00) | value);
        VAddress = TempAddress;
      }
      VToggle = !VToggle;
      break;
    default:
      WriteVideo(VAddress, value);
      VAddress = static_cast<uint16_t>(VAddress + Increment());
      break;
  }
}

void TNES_PPU::VerticalStep() {
  // Example: v = 73A0h has fine Y 7 and coarse Y 29. XOR 7000h gives 03A0h, then the row-29 case
  // gives 0800h: row 0 of the name table below.
  if ((VAddress & 0x7000) != 0x7000) {
    VAddress = static_cast<uint16_t>(VAddress + 0x1000);
    return;
  }
  VAddress ^= 0x7000;
  switch (VAddress & 0x3E0) {
    case 0x3A0:  // row 29: wrap into the next name table down
      VAddress ^= 0x3A0 | 0x800;
      break;
    case 0x3E0:  // rows 30 and 31 hold attributes: wrap within the table
      VAddress ^= 0x3E0;
      break;
    default:
      VAddress = static_cast<uint16_t>(VAddress + 32);
      break;
  }
}

void TNES_PPU::BeginVerticalBlank() {
  // Clears the sprite-0 hit while setting the blank flag.
  PPU2 = static_cast<uint8_t>((PPU2 & ~StatusSpriteHit) | StatusVerticalBlank);
  PPU3 = 0;
  FirstEightCounter = 0;
}

void TNES_PPU::Reset() {
  TDevice::Reset();
  // Drawn lines must not be reused after a reset.
  ++Generation;
  PPU0 = PPU1 = PPU2 = PPU3 = 0;
  VAddress = 0;
  VToggle = false;
  VRAMBuffer = 0;
  Latch = 0;
  TempAddress = 0;
  FirstEightCounter = 0;
}
