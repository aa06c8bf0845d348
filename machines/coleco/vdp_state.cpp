// State keys of the video chip.
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/coleco/vdp.h"

void TVDP::SaveState(TQrWriter& writer) {
  writer.WriteBoolean("FirstByte", First);
  writer.WriteByte("FirstByteValue", FirstValue);
  writer.WriteWord("Address", VramAddress);
  writer.WriteByte("ReadAhead", Latch);
  writer.WriteBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  writer.WriteByte("Status", StatusRegister);
}

void TVDP::LoadState(TQrReader& reader) {
  First = reader.ReadBoolean("FirstByte", First);
  FirstValue = reader.ReadByte("FirstByteValue", FirstValue);
  // The address counter has 14 bits; a damaged document must not point
  // past the video memory.
  VramAddress = reader.ReadWord("Address", VramAddress) & (MemorySize - 1);
  Latch = reader.ReadByte("ReadAhead", Latch);
  reader.ReadBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  StatusRegister = reader.ReadByte("Status", StatusRegister);
}
