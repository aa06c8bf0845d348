#pragma once
// The cartridge: program memory (PRG) at 8000h-FFFFh, pattern memory (CHR)
// for the picture processor, battery RAM at 6000h-7FFFh, and the bank
// switching of iNES mappers 0 (none) and 1 (the serial-loaded MMC1). Both
// sides read through tables of page offsets: 4 KiB processor pages and
// 1 KiB pattern pages.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/memory/memory_pager.h"
#include "framework/callback.h"
#include "framework/device.h"

class TMemory;

// Name-table mirroring as the cartridge wires it.
enum TNESMirroring : int32_t {
  MirrorHorizontal = 0,
  MirrorVertical = 1,
  MirrorSingleLower = 2,
  MirrorSingleUpper = 3,
  MirrorFourScreens = 4,
};

class TNES_Cartridge : public TDevice {
 public:
  static constexpr int32_t PRGPageSize = 4096;
  static constexpr int32_t CHRPageSize = 1024;
  static constexpr int32_t BatteryRAMSize = 8192;
  static constexpr int32_t CHRRAMSize = 8192;

  TNES_Cartridge(TMachine* machine, std::string name);

  // Processor side: 8000h-FFFFh is PRG, 6000h-7FFFh battery RAM (0 without).
  uint8_t ReadPRG(uint16_t address) const { return Prg.Read(address); }
  uint8_t CpuRead(uint16_t address) const;
  void CpuWrite(uint16_t address, uint8_t value);
  // Pattern side, 0000h-1FFFh. Only pattern RAM takes writes.
  uint8_t PpuRead(uint16_t address) const { return Chr.Read(address & 0x1FFFu); }
  void PpuWrite(uint16_t address, uint8_t value) {
    if (Chr.Read(address & 0x1FFFu) == value) return;
    Chr.Write(address & 0x1FFFu, value);
    ++PatternChanges;
  }
  // Counts every change of what the picture processor may see through the
  // cartridge: pattern writes, pattern banks, mirroring.
  uint32_t PatternChanges = 0;

  // Empties the cartridge: 1-byte PRG and CHR blocks, no battery RAM, no
  // mapper. Importers do this before they load; the console's reset does not.
  void Eject();
  // Fills the blocks from a cartridge image; an empty CHR gets 8 KiB of
  // pattern RAM once the mapper is selected.
  void Insert(const std::vector<uint8_t>& prg, const std::vector<uint8_t>& chr, bool battery_ram);
  // Records the mapper and lays out its start state; mappers other than
  // 0 and 1 keep every page at offset 0 and ignore writes to 8000h-FFFFh.
  void SelectMapper(int32_t mapper);
  void SetMirroring(int32_t mode);

  // The bytes a 4 KiB processor page shows (8..15 for 8000h-FFFFh).
  const uint8_t* PRGWindow(int window) const { return Prg.WindowData(window); }
  // Called whenever the program banks or the blocks' places change.
  TCallback<void()> OnBanksChanged;

  TMemory* PRG() const { return PrgBlock; }
  TMemory* CHR() const { return ChrBlock; }
  TMemory* BatteryRAM() const { return SramBlock; }

  // Byte offset into the PRG block of each 4 KiB processor page (8..15
  // cover 8000h-FFFFh) and into the CHR block of each 1 KiB pattern page.
  std::array<int32_t, 16> PRGPages{};
  std::array<int32_t, 8> CHRPages{};
  bool CHRRAM = false;
  int32_t Mapper = 0;
  bool HasCHR_ROM = false;
  int32_t MirrorXor = 0;  // 1024, 2048 or 0 as the mapper last set the mirroring
  int32_t MirrorMode = MirrorHorizontal;

  // Mapper 1: control (bits 0-1 mirroring, 2-3 PRG mode, 4 CHR mode),
  // CHR bank 0, CHR bank 1, PRG bank; and the serial loader.
  enum : int { Control = 0, CHRBank0 = 1, CHRBank1 = 2, PRGBank = 3 };
  static constexpr uint8_t ControlAtPowerUp = 0x0C;
  std::array<uint8_t, 4> MapperRegisters{};
  uint8_t ShiftCount = 0;
  uint8_t ShiftValue = 0;

  // Keeps the contents and re-applies the mapper's start state.
  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  // Once the blocks have loaded their sizes: page offsets brought inside
  // them and mapper 1's banks rebuilt from its registers.
  void AfterLoad();

 private:
  // Fills count windows from the window first on with consecutive pages
  // from page index page on, every offset taken modulo the block size.
  void MapPRG(int first_window, int count, int32_t page);
  void MapCHR(int first_window, int count, int32_t page);
  void ApplyPages();
  void ApplyStartState();
  void LayOutMapper0();
  void ApplyMapper1Banks();
  void WriteMapper1(uint16_t address, uint8_t value);

  TMemory* PrgBlock;
  TMemory* ChrBlock;
  TMemory* SramBlock;
  TMemoryPager<12> Prg;
  TMemoryPager<10, 13> Chr;
};
