// The cartridge's saved state. The three memory blocks save themselves as
// devices after it, so the page tables are checked against their sizes
// only once the whole machine has loaded (AfterLoad).
#include <algorithm>

#include "chips/memory/memory.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/nes/nes_cartridge.h"

namespace {

template <size_t N>
void WritePages(TQrWriter& writer, const char* name, const std::array<int32_t, N>& pages) {
  uint8_t bytes[N * 4];
  for (size_t i = 0; i < N; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(uint32_t(pages[i]) >> (8 * b));
  writer.WriteBinary(name, bytes, static_cast<int32_t>(sizeof bytes));
}

template <size_t N>
void ReadPages(TQrReader& reader, const char* name, std::array<int32_t, N>& pages) {
  uint8_t bytes[N * 4];
  for (size_t i = 0; i < N; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(uint32_t(pages[i]) >> (8 * b));
  reader.ReadBinary(name, bytes, static_cast<int32_t>(sizeof bytes));
  for (size_t i = 0; i < N; ++i) {
    uint32_t value = 0;
    for (size_t b = 0; b < 4; ++b) value |= uint32_t(bytes[i * 4 + b]) << (8 * b);
    pages[i] = static_cast<int32_t>(value);
  }
}

}  // namespace

void TNES_Cartridge::SaveState(TQrWriter& writer) {
  WritePages(writer, "PRGPages", PRGPages);
  WritePages(writer, "CHRPages", CHRPages);
  writer.WriteBoolean("CHRRAM", CHRRAM);
  writer.WriteInteger("Mapper", Mapper);
  writer.WriteBoolean("HasCHR_ROM", HasCHR_ROM);
  writer.WriteInteger("MirrorXor", MirrorXor);
  writer.WriteInteger("MirrorMode", MirrorMode);
  // Mapper 1 in the middle of a serial load continues where it was.
  writer.WriteBinary("MapperRegisters", MapperRegisters.data(), static_cast<int32_t>(MapperRegisters.size()));
  writer.WriteByte("ShiftCount", ShiftCount);
  writer.WriteByte("ShiftValue", ShiftValue);
}

void TNES_Cartridge::LoadState(TQrReader& reader) {
  ReadPages(reader, "PRGPages", PRGPages);
  ReadPages(reader, "CHRPages", CHRPages);
  CHRRAM = reader.ReadBoolean("CHRRAM", CHRRAM);
  Mapper = reader.ReadInteger("Mapper", Mapper);
  HasCHR_ROM = reader.ReadBoolean("HasCHR_ROM", HasCHR_ROM);
  MirrorXor = reader.ReadInteger("MirrorXor", MirrorXor);
  SetMirroring(reader.ReadInteger("MirrorMode", MirrorMode));
  reader.ReadBinary("MapperRegisters", MapperRegisters.data(), static_cast<int32_t>(MapperRegisters.size()));
  // Four bits of shift register: a count of five or more would index past
  // the registers when the load completes.
  ShiftCount = std::min<uint8_t>(reader.ReadByte("ShiftCount", ShiftCount), 4);
  ShiftValue = reader.ReadByte("ShiftValue", ShiftValue) & 0x1F;
}

void TNES_Cartridge::AfterLoad() {
  ++PatternChanges;
  ApplyPages();
  if (Mapper == 1) ApplyMapper1Banks();
}
