#pragma once
// The second interface adapter: the processor's NMI line (one event per
// newly raised request) and, in port A bits 0 and 1, the 16 KiB bank the
// video chip sees (inverted: 3 selects bank 0).
#include <cstdint>

#include "machines/c64/cia.h"

class TCIA2 : public TCIA {
 public:
  using TCIA::TCIA;

  // First address of the video chip's bank.
  uint16_t VideoBank() const { return static_cast<uint16_t>((3 - (PortOutput(0) & 3)) * 0x4000); }
};
