/*
 * Emulates a 64-cell clock chip behind a register select. ReadData and SaveState first copy the
 * host's local time into the time cells, then return or store them. Reset clears every cell and
 * turns host time back on, and LoadState restores the selection, the cells and that switch.
 */
#include "chips/intel/kr512vi1.h"

#include <ctime>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TKR512VI1::TKR512VI1(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

uint8_t TKR512VI1::ReadData() {
  UpdateFromHost();
  const uint8_t value = Cells[Selected];
  // The clock never shows an update in progress.
  return Selected == RegisterA ? value & 0x7F : value;
}

void TKR512VI1::UpdateFromHost() {
  // With SystemTime off, the cells keep whatever the program wrote.
  if (!SystemTime) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // If localtime_r fails, the cells keep their last values.
  if (!localtime_r(&now, &local)) return;
  Cells[0] = static_cast<uint8_t>(local.tm_sec);
  Cells[2] = static_cast<uint8_t>(local.tm_min);
  Cells[4] = static_cast<uint8_t>(local.tm_hour);
  Cells[6] = static_cast<uint8_t>(local.tm_wday);
  Cells[7] = static_cast<uint8_t>(local.tm_mday);
  // tm_mon counts from 0, so January is stored as 1.
  Cells[8] = static_cast<uint8_t>(local.tm_mon + 1);
  Cells[9] = static_cast<uint8_t>(local.tm_year % 100);
}

void TKR512VI1::Reset() {
  TDevice::Reset();
  Selected = 0;
  Cells.fill(0);
  SystemTime = true;
}

void TKR512VI1::SaveState(TQrWriter& writer) {
  writer.WriteByte("Register", Selected);
  UpdateFromHost();
  writer.WriteBinary("Memory", Cells.data(), CellCount);
  writer.WriteBoolean("SystemTime", SystemTime);
}

void TKR512VI1::LoadState(TQrReader& reader) {
  // The register indexes the cells.
  Selected = reader.ReadByte("Register", Selected) & (CellCount - 1);
  reader.ReadBinary("Memory", Cells.data(), CellCount);
  SystemTime = reader.ReadBoolean("SystemTime", SystemTime);
}
