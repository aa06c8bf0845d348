#include "machines/c64/cia1.h"

void TCIA1::Reset() {
  TCIA::Reset();
  ReleaseKeys();
}

void TCIA1::PressKey(uint8_t code) {
  const int row = (code >> 4) & 7;
  const int column = code & 7;
  RowKeys[row] = static_cast<uint8_t>(~(1 << column));
  ColumnKeys[column] = static_cast<uint8_t>(~(1 << row));
}

void TCIA1::ReleaseKeys() {
  RowKeys.fill(0xFF);
  ColumnKeys.fill(0xFF);
}

// A port line driven low pulls down, through a pressed key, the line of the
// other port it crosses.
uint8_t TCIA1::ReadPort(int port) {
  const uint8_t lines_a = PortOutput(0);
  const uint8_t lines_b = PortOutput(1);
  if (port == 0) {
    uint8_t value = lines_a;
    for (int column = 0; column < 8; ++column)
      if (!(lines_b & (1 << column))) value &= ColumnKeys[column];
    return value;
  }
  uint8_t value = static_cast<uint8_t>(~Registers[DirectionB]);
  for (int row = 0; row < 8; ++row)
    if (!(lines_a & (1 << row))) value &= RowKeys[row];
  return static_cast<uint8_t>(value | (Registers[PortB] & Registers[DirectionB]));
}
