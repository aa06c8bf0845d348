#pragma once
// The first interface adapter: the keyboard matrix read through ports A and
// B, and the processor's IRQ line (held while the chip requests).
#include <array>
#include <cstdint>

#include "machines/c64/cia.h"

class TCIA1 : public TCIA {
 public:
  using TCIA::TCIA;

  // Matrix code of a key: row (the port A line) in bits 4..6, column (the
  // port B line) in bits 0..2.
  static constexpr uint8_t MatrixCode(int row, int column) { return static_cast<uint8_t>(row << 4 | column); }

  // Presses a key of the matrix. The tables keep one key per row and one per
  // column: a second key in the same row or column replaces the first.
  void PressKey(uint8_t code);
  // Any key released lets go of all of them.
  void ReleaseKeys();
  bool IsKeyDown(uint8_t code) const { return RowKeys[(code >> 4) & 7] == static_cast<uint8_t>(~(1 << (code & 7))); }

  void Reset() override;

  // Per row and per column, the pressed key as a 0 bit (FFh: none).
  std::array<uint8_t, 8> RowKeys{};
  std::array<uint8_t, 8> ColumnKeys{};

 protected:
  uint8_t ReadPort(int port) override;
};
