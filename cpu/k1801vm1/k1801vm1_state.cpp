// The saved state of TK1801VM1: the tact counters, the registers, the PSW,
// and the requests not yet served, so that a trap raised by the last
// instruction before a save is still taken after the load.
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {
const char* const RegisterKeys[8] = {"R0", "R1", "R2", "R3", "R4", "R5", "SP", "PC"};
}

void TK1801VM1::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  for (int i = 0; i < 8; ++i) writer.WriteWord(RegisterKeys[i], R[i]);
  writer.WriteWord("PSW", GetPSW());
  writer.WriteBoolean("WaitInterrupt", WaitInterrupt);
  writer.WriteInteger("Pending", static_cast<int32_t>(Pending));
  writer.WriteInteger("Vector", static_cast<int32_t>(Vector));
}

void TK1801VM1::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  for (int i = 0; i < 8; ++i) R[i] = reader.ReadWord(RegisterKeys[i], R[i]);
  SetPSW(reader.ReadWord("PSW", GetPSW()));
  WaitInterrupt = reader.ReadBoolean("WaitInterrupt", WaitInterrupt);
  // Documents written before these keys existed had nothing pending.
  Pending = static_cast<uint32_t>(reader.ReadInteger("Pending", 0)) & PendingMask;
  Vector = static_cast<uint32_t>(reader.ReadInteger("Vector", 0)) & 0xFFFF;
}
