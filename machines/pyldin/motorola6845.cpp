/*
 * Holds the 6845's registers as plain byte fields plus a blink counter, with no timing behaviour.
 * Reset zeroes them all. SaveState and LoadState write and read each one under its field name,
 * after the device's common state, so a saved document restores exactly what the registers held.
 */
#include "machines/pyldin/motorola6845.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

// The registers are its only state, so construction just names the device and attaches it to its
// machine.
TMotorola6845::TMotorola6845(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TMotorola6845::Reset() {
  // Every register, the address latch and the blink counter start at 0 before the common device
  // reset runs.
  AddressLatch = HorizTotal = HorizDisp = HorizSyncPos = SyncWidth = 0;
  VertTotal = VertTotalAdj = VertDisp = VertSyncPos = 0;
  IntlSkew = MaxRasAddr = CursorStartRas = CursorEndRas = 0;
  StartAddr = Cursor = LightPen = 0;
  CurBlink = 0;
  TDevice::Reset();
}

// Each field is stored under its own name, after the base device's state, and LoadState reads them
// back in the same order.
void TMotorola6845::SaveState(TQrWriter& writer) {
  TDevice::SaveState(writer);
  writer.WriteByte("AddressLatch", AddressLatch);
  writer.WriteByte("HorizTotal", HorizTotal);
  writer.WriteByte("HorizDisp", HorizDisp);
  writer.WriteByte("HorizSyncPos", HorizSyncPos);
  writer.WriteByte("SyncWidth", SyncWidth);
  writer.WriteByte("VertTotal", VertTotal);
  writer.WriteByte("VertTotalAdj", VertTotalAdj);
  writer.WriteByte("VertDisp", VertDisp);
  writer.WriteByte("VertSyncPos", VertSyncPos);
  writer.WriteByte("IntlSkew", IntlSkew);
  writer.WriteByte("MaxRasAddr", MaxRasAddr);
  writer.WriteByte("CursorStartRas", CursorStartRas);
  writer.WriteByte("CursorEndRas", CursorEndRas);
  writer.WriteByte("StartAddr", StartAddr);
  writer.WriteByte("Cursor", Cursor);
  writer.WriteByte("LightPen", LightPen);
  // CurBlink is the only field stored as an integer; every register is a single byte.
  writer.WriteInteger("CurBlink", CurBlink);
}

void TMotorola6845::LoadState(TQrReader& reader) {
  TDevice::LoadState(reader);
  // A key missing from the file leaves its register unchanged, because the current value serves as
  // the default.
  AddressLatch = reader.ReadByte("AddressLatch", AddressLatch);
  HorizTotal = reader.ReadByte("HorizTotal", HorizTotal);
  HorizDisp = reader.ReadByte("HorizDisp", HorizDisp);
  HorizSyncPos = reader.ReadByte("HorizSyncPos", HorizSyncPos);
  SyncWidth = reader.ReadByte("SyncWidth", SyncWidth);
  VertTotal = reader.ReadByte("VertTotal", VertTotal);
  VertTotalAdj = reader.ReadByte("VertTotalAdj", VertTotalAdj);
  VertDisp = reader.ReadByte("VertDisp", VertDisp);
  VertSyncPos = reader.ReadByte("VertSyncPos", VertSyncPos);
  IntlSkew = reader.ReadByte("IntlSkew", IntlSkew);
  MaxRasAddr = reader.ReadByte("MaxRasAddr", MaxRasAddr);
  CursorStartRas = reader.ReadByte("CursorStartRas", CursorStartRas);
  CursorEndRas = reader.ReadByte("CursorEndRas", CursorEndRas);
  StartAddr = reader.ReadByte("StartAddr", StartAddr);
  Cursor = reader.ReadByte("Cursor", Cursor);
  LightPen = reader.ReadByte("LightPen", LightPen);
  CurBlink = reader.ReadInteger("CurBlink", CurBlink);
}
