#pragma once
// The keyboard matrices of the Radio-86RK family: which cell of the 8 x 8
// matrix (scan line, key bit) a host key presses, in Latin and in Russian
// mode. The Radio-86RK, Partner, Apogee and Orion-128 share one wiring; the
// Microsha and the Micro-80 (and the UT-88, which copies it) have their own.
#include <cstdint>

enum class TRKLayout : uint8_t { Radio86, Microsha, Micro80 };

struct TRKKeyCell {
  int8_t Line = -1;  // -1: the host key presses nothing
  int8_t Bit = 0;
  bool Valid() const { return Line >= 0; }
};

// The cell the host key (a virtual-key code) presses. In Russian mode some
// keys press the cell of another key, so that the host's Russian layout
// meets the machine's; every other key keeps its Latin cell.
TRKKeyCell RKKeyCell(TRKLayout layout, uint16_t key, bool russian);
