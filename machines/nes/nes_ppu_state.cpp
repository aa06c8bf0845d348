// The picture processor's saved state. Besides the registers a program can
// read back, it keeps the scroll address t, the write latch and the sprite
// memory write position, so a loaded state draws the next frame exactly as
// the running one would have. The memory blocks save themselves as devices.
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/nes/nes_ppu.h"

void TNES_PPU::SaveState(TQrWriter& writer) {
  writer.WriteByte("PPU0", PPU0);
  writer.WriteByte("PPU1", PPU1);
  writer.WriteByte("PPU2", PPU2);
  writer.WriteByte("PPU3", PPU3);
  writer.WriteByte("VRAMBuffer", VRAMBuffer);
  writer.WriteByte("ScrollX", ScrollX);
  writer.WriteByte("ScrollY", ScrollY);
  writer.WriteWord("VAddress", VAddress);
  writer.WriteBoolean("VToggle", VToggle);
  writer.WriteWord("TempAddress", TempAddress);
  writer.WriteByte("Latch", Latch);
  writer.WriteByte("FirstEightCounter", FirstEightCounter);
}

void TNES_PPU::LoadState(TQrReader& reader) {
  // The memory blocks load after this: no line drawn before is reused.
  ++Generation;
  PPU0 = reader.ReadByte("PPU0", PPU0);
  PPU1 = reader.ReadByte("PPU1", PPU1);
  PPU2 = reader.ReadByte("PPU2", PPU2);
  PPU3 = reader.ReadByte("PPU3", PPU3);
  VRAMBuffer = reader.ReadByte("VRAMBuffer", VRAMBuffer);
  // The fine scroll shifts the line start; beyond 7 it would leave the border.
  ScrollX = reader.ReadByte("ScrollX", ScrollX) & 7;
  ScrollY = reader.ReadByte("ScrollY", ScrollY);
  VAddress = reader.ReadWord("VAddress", VAddress) & 0x7FFF;
  VToggle = reader.ReadBoolean("VToggle", VToggle);
  TempAddress = reader.ReadWord("TempAddress", TempAddress) & 0x7FFF;
  Latch = reader.ReadByte("Latch", Latch);
  // Values of 8 and more mean the first eight writes are done.
  FirstEightCounter = reader.ReadByte("FirstEightCounter", FirstEightCounter);
}
