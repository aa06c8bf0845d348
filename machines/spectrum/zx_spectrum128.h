#pragma once
// The Spectrum 128K and the base of every paged model: four 16 KB windows
// into the memory block (RAM page n at n x 4000h, the ROM pages after the
// RAM), the paging ports and the TR-DOS ROM trap.
#include <array>
#include <cstdint>

#include "chips/memory/memory_pager.h"
#include "machines/spectrum/zx_spectrum48.h"

class TZXSpectrum128 : public TZXSpectrum48 {
 public:
  TZXSpectrum128();
  const char* ClassName() const override { return "TZXSpectrum128"; }

  uint8_t ReadMemory(uint16_t address) override;
  void WriteMemory(uint16_t address, uint8_t value) override;
  void WritePort(uint16_t port, uint8_t value) override;
  void Reset() override;
  void LoadRom() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Recomputes the page at C000h (and whatever else the model's C000h
  // computation moves) from the port values.
  virtual void UpdateHighPage();
  // Recomputes the page at 0000h, the TR-DOS page while that is active.
  void UpdateRomPage();

  int32_t RamPages() const { return RamPageCount; }
  // Byte offset of RAM page p; page numbers past the RAM wrap around.
  int32_t RamPage(int32_t p) const { return (p % RamPageCount) * 0x4000; }
  // The model's image carries a TR-DOS page, so the ROM trap is active.
  bool HasTrDos() const { return TrDosTrap; }

  std::array<int32_t, 4> Banks{};
  bool PagingEnable = true;
  uint8_t Port7FFD = 0, Port1FFD = 0, PortDFFD = 0, PortFDFD = 0;
  bool TrDosActive = false;
  int32_t FirstRomOffset = 0x20000;
  int32_t TrDosRomOffset = 0x28000;
  // The page mapped at 0000h while the trap listens: the 48 BASIC page after
  // the editor page. Firmware enters TR-DOS by calling 3D2Fh from 48 BASIC
  // (where 3D00h holds the character set), while the editor page has code
  // of its own at 3D00h-3DFFh.
  int32_t TrapRomOffset() const { return FirstRomOffset + 0x4000; }

 protected:
  // Block layout: RAM pages, ROM area at their end, bytes read into it.
  void SetLayout(int32_t ram_pages, int32_t rom_bytes);
  // The 0000h page when TR-DOS is not mapped; may move other windows.
  virtual void ComputeRomPage();
  // Paging ports beyond 7FFDh; false lets the port go on to the ULA and sound ports.
  virtual bool WriteModelPort(uint16_t port, uint8_t value) { return false; }
  // The model's ROM area has a page for TR-DOS at TrDosRomOffset.
  bool TrDosSlot = true;
  // Points the four windows at their pages; call after Banks changed.
  void MapBanks();
  // Resets Banks to (ROM start, page 5, page 2, page 0).
  void ResetBanks(int32_t rom_offset);
  // Re-derives every window and the screen from the port values.
  virtual void RecomputeFromPorts();
  virtual int32_t ScreenFromPorts() const { return (Port7FFD & 8) ? 0x1C000 : 0x14000; }

 private:
  uint8_t Read128(uint16_t address);
  void Write128(uint16_t address, uint8_t value);
  void CheckTrDos(uint16_t address);
  bool ValidPageOffset(int32_t offset) const { return Pager.IsPage(offset); }

  int32_t RamPageCount = 8;
  bool TrDosTrap = false;
  TMemoryPager<14> Pager;
};
