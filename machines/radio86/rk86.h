#pragma once
// The Radio-86RK: 32 or 16 KB of RAM, the monitor at F800, the keyboard 8255
// at 8000-8003, a second 8255 at A000-A003, the 8275 (C000/C001) drawing the
// screen that the 8257's channel 2 (E004, E005, E008) points at, and the
// speaker following the interrupt-enable flag.
#include "machines/shared/rk_computer.h"

class TIntel8255;
class TIntel8257;

class TRK86 : public TRKComputer {
 public:
  static constexpr int32_t Clock = 1777778;

  TRK86();
  const char* ClassName() const override { return "TRK86"; }

  // 32 KB (true) or 16 KB of RAM: the decoding follows at once, the monitor
  // image ("ROM32" or "ROM16") at the next reset.
  bool MemorySize32() const { return Ram32; }
  void SetMemorySize32(bool ram32);
  TIntel8255* SecondPPI() const { return Ppi2; }
  TIntel8257* DMAController() const { return DMA(); }

  void Reset() override;
  void InitKeyHelp() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  TScreenWindow ScreenWindow() const override { return DMAScreenWindow(); }

  // TRKFormatMachine
  TRKModel RKModel() const override { return TRKModel::Radio86; }
  uint32_t RKFormats() const override { return FormatRK | FormatPKI | FormatRSS; }
  void RSSSaveMachineBlock(std::vector<uint8_t>& block) override;

 protected:
  uint8_t KeyboardPortMode() const override { return 0x8A; }
  uint8_t RSSMemorySize() const override { return Ram32 ? 1 : 2; }
  std::vector<TRange> RSSRam() const override { return {{0, RamTop}}; }

 private:
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);

  TIntel8255* Ppi2;
  bool Ram32 = true;
  int32_t RamTop = 0x8000;
};
