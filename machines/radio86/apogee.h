#pragma once
// The Apogee BK-01: RAM up to EAFF, a 4 KB monitor at F000, the keyboard
// 8255 at ED00-ED03, the 8275 at EF00/EF01, and a sound timer at EC00-EC03
// beside the speaker on bit 0 of port C. The interrupt-enable flag picks
// the screen: 4992 codes from CD6C while it is set, else 2340 from E1D0.
#include "machines/shared/rk_computer.h"

class TSoundIntel8253;

class TApogee : public TRKComputer {
 public:
  static constexpr int32_t Clock = 1777778;
  static constexpr int32_t TimerClock = 2000000;

  TApogee();
  const char* ClassName() const override { return "TApogee"; }

  TSoundIntel8253* Timer() const { return Pit; }

  void Reset() override;
  void EndFrame() override;
  TScreenWindow ScreenWindow() const override;

  // TRKFormatMachine
  TRKModel RKModel() const override { return TRKModel::Apogee; }
  std::string RKFileMask() const override { return "(*.rk,*.rka)|*.rk;*.rka"; }

 protected:
  uint8_t KeyboardPortMode() const override { return 0x8A; }
  void KeyboardPortCWritten() override;
  std::vector<TRange> RSSRam() const override { return {{0, 0x8000}, {0x8000, 0xEB00 - 0x8000}}; }

 private:
  uint8_t ReadByte(uint16_t address);
  void WriteByte(uint16_t address, uint8_t value);

  TSoundIntel8253* Pit;
};
