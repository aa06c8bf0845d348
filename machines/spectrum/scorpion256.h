#pragma once
// The Scorpion 256: 16 RAM pages, 1FFDh bit 4 as page bit 3, bit 1 for the
// service ROM and bit 0 for RAM at 0000h; its TR-DOS is not reached through
// the ROM trap.
#include "machines/spectrum/zx_spectrum128.h"

class TScorpion256 : public TZXSpectrum128 {
 public:
  TScorpion256();
  const char* ClassName() const override { return "TScorpion256"; }
  void Reset() override;
  void UpdateHighPage() override;

 protected:
  void ComputeRomPage() override;
  bool WriteModelPort(uint16_t port, uint8_t value) override;
};
