#pragma once
// The KR512VI1 battery clock (an MC146818 work-alike): 64 memory cells
// reached through a register select. While SystemTime is on, the time cells
// follow the host's local date and time at every read.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TKR512VI1 : public TDevice {
 public:
  static constexpr int32_t CellCount = 64;
  // Cell 10, register A: bit 7 is the update-in-progress flag.
  static constexpr int32_t RegisterA = 10;

  TKR512VI1(TMachine* machine, std::string name);

  void WriteAddress(uint8_t value) { Selected = value & (CellCount - 1); }
  uint8_t ReadData();
  // The program's value stays until the next read updates the time cells.
  void WriteData(uint8_t value) { Cells[Selected] = value; }

  // Cells 0, 2, 4 seconds, minutes, hours; 6 day of the week (0 = Sunday),
  // 7 day of the month, 8 month (1..12), 9 year mod 100; plain binary.
  void UpdateFromHost();

  int32_t Register() const { return Selected; }
  const std::array<uint8_t, CellCount>& Memory() const { return Cells; }
  bool SystemTime = true;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  uint8_t Selected = 0;  // 0..63
  std::array<uint8_t, CellCount> Cells{};
};
