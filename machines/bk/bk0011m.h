#pragma once
// The BK-0011M: the BK-0010 with 128 KiB of RAM in eight 16 KiB pages, two
// windows (040000 and 0100000) paged by the system register, the BOS ROM at
// 0140000 with two more ROM pages for the second window, the floppy
// controller's ROM at 0160000, the AY on the parallel port, a 50 Hz
// interrupt and sixteen palettes.
#include <cstdint>

#include "machines/bk/bk_floppy.h"

#include "machines/bk/bk0010.h"

class TBK0011M : public TBK0010 {
 public:
  static constexpr TTiming BK0011MTiming{4096000, 256, 64, 16384, 81920, 32};
  static constexpr int32_t RomOffset = 0x20000;      // 40 KiB: BOS, ROM pages 8 and 9
  static constexpr int32_t DiskRomOffset = 0x2A000;  // 4 KiB: the floppy controller's
  static constexpr int32_t NoPage = -1;

  TBK0011M();
  const char* ClassName() const override { return "TBK0011M"; }

  uint8_t BusReadByte(uint16_t address) override;
  // The disk driver's entry points (always on); the tape trap is the
  // BK-0010 monitor's and has no place here.
  bool FetchTrap(uint16_t& opcode) override;
  int32_t RunFrame(int32_t tacts) override;
  void UpdateLeds() override;
  TBKFloppy* Floppy() const { return Disk; }
  // The four drives for the desktop's disk menu (drive 1 first), and the
  // geometry of an image: two sides of ten 512-byte sectors per track.
  TDiskImages GetDiskImages() override;
  void SetDiskImages(const TDiskImages& images) override;
  TDiskGeometry GetDiskGeometry(int64_t image_size) override;
  void BusWriteByte(uint16_t address, uint8_t value) override;
  void BusWriteWord(uint16_t address, uint16_t value);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // The physical offset of a page 0..11 (-1 for 10 and 11, which are absent).
  static int32_t PageOffset(int32_t page);
  // Bank1 and Bank2 from SystemRegister, and the processor's direct pages.
  void UpdateBanks();
  void UpdatePages() override { OpenPages(); }

  uint16_t SystemRegister = 0;
  int32_t Bank1 = 0x4000;
  int32_t Bank2 = 0x4000;

 protected:
  void LoadRoms() override;
  void OpenPages() override;
  void StoreResetVectors() override;
  TFont Font() const override;
  int32_t ScreenBase() const override { return ScreenBank; }
  uint8_t ColorIndex(unsigned value) const override {
    return static_cast<uint8_t>(PaletteIndex * 3 + static_cast<int32_t>(value));
  }
  uint8_t MonochromeIndex() const override { return 49; }
  // The floppy controller's registers 0177130-0177133.

 private:
  TBKFloppy* Disk;
  void WordWriteHook(uint16_t address, uint16_t value) { BusWriteWord(address, value); }
};
