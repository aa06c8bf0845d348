#pragma once
// The Microsha: 32 KB of RAM, the monitor at F800, the keyboard 8255 at
// C000-C003 scanning on port B and reading on port A, the 8275 at D000/D001
// drawing 2340 codes from 76D0, and the speaker following the
// interrupt-enable flag. Its second 8255 answers at no address.
#include "machines/shared/rk_computer.h"

class TIntel8255;

class TMicrosha : public TRKComputer {
 public:
  static constexpr int32_t Clock = 1777778;
  static constexpr int32_t ScreenStart = 0x76D0, ScreenCodes = 2340;

  TMicrosha();
  const char* ClassName() const override { return "TMicrosha"; }

  TIntel8255* SecondPPI() const { return Ppi2; }

  void Reset() override;
  void InitKeyHelp() override;
  TScreenWindow ScreenWindow() const override { return {ScreenStart, ScreenCodes}; }

  // TRKFormatMachine
  TRKModel RKModel() const override { return TRKModel::Microsha; }
  std::string RKFileMask() const override { return "(*.rk,*.rkm)|*.rk;*.rkm"; }

 protected:
  uint8_t KeyboardPortMode() const override { return 0x98; }

 private:
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);

  TIntel8255* Ppi2;
};
