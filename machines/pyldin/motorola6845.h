#pragma once
// The 6845 CRT controller kept as register state only: the Pyldin draws its
// picture from its own copy of the registers written through E600h-E61Fh.
#include <cstdint>
#include <string>

#include "framework/device.h"

class TMotorola6845 : public TDevice {
 public:
  TMotorola6845(TMachine* machine, std::string name);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  uint8_t AddressLatch = 0;
  uint8_t HorizTotal = 0, HorizDisp = 0, HorizSyncPos = 0, SyncWidth = 0;
  uint8_t VertTotal = 0, VertTotalAdj = 0, VertDisp = 0, VertSyncPos = 0;
  uint8_t IntlSkew = 0, MaxRasAddr = 0, CursorStartRas = 0, CursorEndRas = 0;
  uint8_t StartAddr = 0, Cursor = 0, LightPen = 0;
  int32_t CurBlink = 0;
};
