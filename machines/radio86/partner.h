#pragma once
// The Partner 01.01: 32 KB of RAM, a 4 KB monitor at F000 (2 MHz), the
// keyboard 8255 over D900-D9FF, the 8275 over D800-D8FF (even addresses the
// parameters, odd the commands), the 8257 over DB00-DBFF drawing the screen
// of its channel 2, and the page register at DA00-DAFF. The RUS/LAT output
// is low in Russian mode. The second 8255 answers at no address.
#include "machines/shared/rk_computer.h"

class TIntel8255;

class TPartner : public TRKComputer {
 public:
  static constexpr int32_t Clock = 2000000;

  TPartner();
  const char* ClassName() const override { return "TPartner"; }

  // Stored and saved; it does not change the address map.
  uint8_t Page = 0x80;
  TIntel8255* SecondPPI() const { return Ppi2; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;
  TScreenWindow ScreenWindow() const override { return DMAScreenWindow(); }

  // TRKFormatMachine
  TRKModel RKModel() const override { return TRKModel::Partner; }
  std::string RKFileMask() const override { return "(*.rk,*.rkp)|*.rk;*.rkp"; }

 protected:
  uint8_t KeyboardPortMode() const override { return 0x8A; }

 private:
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);

  TIntel8255* Ppi2;
};
