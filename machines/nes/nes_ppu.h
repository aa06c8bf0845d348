#pragma once
// The NES picture processor as the processor sees it: eight registers,
// name tables mirrored as the cartridge wires them, palette and sprite
// memory, and the scroll address registers. The console's frame loop
// draws whole lines through RenderLine and moves the scroll address with
// the steps below at the points of each line where the chip does.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/device.h"
#include "machines/nes/nes_cartridge.h"

class TEmSurface;
class TMemory;

class TNES_PPU : public TDevice {
 public:
  // Status bits of PPU2.
  static constexpr uint8_t StatusOverflow = 0x20, StatusSpriteHit = 0x40, StatusVerticalBlank = 0x80;
  // The sprite-0 hit position when a line has none.
  static constexpr int32_t NoHit = 256;
  // Offset of palette entry 3F00h in the palette block.
  static constexpr int32_t PaletteBase = 0xF00;

  TNES_PPU(TMachine* machine, std::string name, TNES_Cartridge* cartridge);

  // The processor's view: register = address AND 7.
  uint8_t ReadRegister(int reg);
  void WriteRegister(int reg, uint8_t value);

  // The 14-bit picture address space.
  uint8_t ReadVideo(uint16_t address) const;
  void WriteVideo(uint16_t address, uint8_t value);

  bool RenderingOn() const { return (PPU1 & 0x18) != 0; }
  void CoarseXStep() { VAddress = (VAddress & 0x1F) == 0x1F ? VAddress ^ 0x41F : VAddress + 1; }
  // The 33 coarse X steps of a line at once: the column moves on by one
  // (33 mod 32) and the horizontal table bit flips for each wrap from
  // column 31, once from columns 0..30 and twice (so not at all) from 31.
  void LineOfCoarseXSteps() {
    VAddress = (VAddress & 0x1F) == 0x1F ? VAddress & ~0x1F : (VAddress + 1) ^ 0x400;
  }
  void VerticalStep();
  void HorizontalCopy() { VAddress = static_cast<uint16_t>((VAddress & 0xFBE0) | (TempAddress & 0x041F)); }
  void FrameStartCopy() { VAddress = TempAddress; }
  // The start of the vertical blank: the flag, and sprite memory writes
  // start over at 0.
  void BeginVerticalBlank();

  // Draws picture line y (0..239) of the surface and returns the sprite-0
  // hit position of the line: the dot x + 1 at which the chip outputs the
  // first opaque sprite-0 pixel over an opaque background pixel, or NoHit.
  // A line outside first..last (the rows not shown) only steps the address.
  int32_t RenderLine(TEmSurface& surface, int32_t y, int32_t first, int32_t last);
  // With rendering off the line shows the backdrop colour.
  void BlankLine(TEmSurface& surface, int32_t y, int32_t first, int32_t last) const;

  TMemory* Memory() const { return PatternBlock; }
  TMemory* VRAM() const { return NameTables; }
  TMemory* PRAM() const { return Palette; }
  TMemory* SPRRAM() const { return Sprites; }

  uint8_t PPU0 = 0;  // control
  uint8_t PPU1 = 0;  // mask
  uint8_t PPU2 = 0;  // status
  uint8_t PPU3 = 0;  // sprite memory address
  uint8_t ScrollX = 0;  // fine horizontal scroll 0..7
  uint8_t ScrollY = 0;  // kept in the state only
  uint16_t VAddress = 0;  // v: coarse X, coarse Y, name table, fine Y
  bool VToggle = false;
  uint8_t VRAMBuffer = 0;
  uint8_t Latch = 0;          // last value written to any register
  uint16_t TempAddress = 0;   // t, laid out as VAddress
  uint8_t FirstEightCounter = 0;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  // Offsets of the four 1 KiB name tables (2000h, 2400h, 2800h, 2C00h) in
  // the name-table block, by mirroring mode. Attribute bytes live at the end
  // of their table and are mirrored with it.
  static constexpr int32_t NameTablePages[5][4] = {
      {0x000, 0x000, 0x800, 0x800},  // horizontal
      {0x000, 0x400, 0x000, 0x400},  // vertical
      {0x000, 0x000, 0x000, 0x000},  // one screen, lower
      {0x800, 0x800, 0x800, 0x800},  // one screen, upper
      {0x000, 0x400, 0x800, 0xC00},  // four screens
  };

  uint16_t Increment() const { return (PPU0 & 0x04) ? 32 : 1; }
  // Offset in the name-table block of a picture address 2000h-2FFFh.
  int32_t NameTableOffset(uint16_t address) const {
    return NameTablePages[Cartridge ? Cartridge->MirrorMode : 0][(address >> 10) & 3] + (address & 0x3FF);
  }
  uint8_t Backdrop() const;
  void SetVideoByte(TMemory& block, int32_t offset, uint8_t value);
  void DrawBackground(uint8_t* row, uint8_t* opaque);
  int32_t DrawSprites(uint8_t* row, const uint8_t* opaque, int32_t y);

  // The background of each line as last drawn, kept with what it was drawn
  // from; a line drawn again from the same scroll address with no change
  // of video memory, palette, patterns or mirroring since is copied.
  struct TLineCache {
    bool Valid = false;
    uint32_t Generation = 0, PatternChanges = 0;
    uint16_t Address = 0;
    uint8_t ScrollX = 0, Control = 0, Mask = 0;
    uint8_t Pixels[256];
    uint8_t Numbers[256];
  };
  std::vector<TLineCache> LineCache;
  // Bumped by every write to the name tables, palette or patterns.
  uint32_t Generation = 0;

  TNES_Cartridge* Cartridge;
  TMemory* PatternBlock;
  TMemory* NameTables;
  TMemory* Palette;
  TMemory* Sprites;
};
