/*
 * Saves and restores the controller's registers, state-machine positions and timing together with
 * its four drives, each drive in its own group named Disk0 to Disk3. SaveState writes every field,
 * including the derived ones (track length, track offsets, sector count); LoadState reads those
 * and discards them. LoadState clamps each other value and then caches the track under the saved
 * head again, so the track length and sector table come from the disk itself. The drives are
 * restored first, because caching the track reads the selected drive's disk.
 */
#include <algorithm>
#include <string>

#include "chips/floppy/kr1818vg93.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {
// Times beyond this would overflow when the controller adds waits to them.
constexpr int64_t MaxTimeNs = int64_t(1) << 62;
// The highest state number accepted on load; a saved State or State2 outside 0..15 becomes 0.
constexpr uint8_t LastState = 15;
}  // namespace

void TKR1818VG93::SaveState(TQrWriter& writer) {
  for (int i = 0; i < 4; ++i) Disks[size_t(i)].SaveState(writer, "Disk" + std::to_string(i));
  writer.WriteInteger("Drive", Drive);
  writer.WriteByte("Data", Data);
  writer.WriteByte("Sector", SectorReg);
  writer.WriteByte("Track", TrackReg);
  writer.WriteByte("Command", Command);
  writer.WriteByte("Status", Status);
  writer.WriteInteger("State", State);
  writer.WriteInteger("State2", State2);
  writer.WriteByte("Control", Control);
  writer.WriteBoolean("StepDirection", StepDirection);
  writer.WriteInteger("Seek0Cnt", Seek0Cnt);
  writer.WriteInteger("IX", IX);
  writer.WriteInteger("Cyl", Cyl);
  writer.WriteInteger("Side", Side);
  writer.WriteInteger("TrkLen", TrkLen);
  writer.WriteInteger("TrkD", TrkD);
  writer.WriteInteger("TrkI", TrkI);
  writer.WriteInt64("NanoPerByte", NanoPerByte);
  // Only the number of sectors found is written, not the table. LoadState reads it and ignores it,
  // because the table is rebuilt when the track is cached again.
  writer.WriteInteger("F_S", int32_t(SectorTable.size()));
  writer.WriteInt64("Next", Next);
  writer.WriteInt64("Time", Time);
  writer.WriteInteger("StepTime", StepTime);
  writer.WriteInteger("Ptr", Ptr);
  writer.WriteInteger("Len", Len);
  writer.WriteInteger("LastCRC", LastCRC);
  writer.WriteBoolean("SkipCurrentWait", SkipCurrentWait);
}

// Every value comes from a file the user opened, so each is brought back into
// the range the state machine relies on, and the track cached when the state
// was saved is cached again (its sector table is not part of the state).
void TKR1818VG93::LoadState(TQrReader& reader) {
  // The disks come first: each one attaches its image by name, and CacheTrack below needs the
  // selected drive's bytes.
  for (int i = 0; i < 4; ++i) Disks[size_t(i)].LoadState(reader, "Disk" + std::to_string(i));
  int32_t drive = reader.ReadInteger("Drive", Drive);
  Data = reader.ReadByte("Data", Data);
  SectorReg = reader.ReadByte("Sector", SectorReg);
  TrackReg = reader.ReadByte("Track", TrackReg);
  Command = reader.ReadByte("Command", Command);
  Status = reader.ReadByte("Status", Status);
  int32_t state = reader.ReadInteger("State", State);
  int32_t state2 = reader.ReadInteger("State2", State2);
  // Only the INTRQ and DRQ bits can be set in Control.
  Control = reader.ReadByte("Control", Control) & (ControlIntrq | ControlDrq);
  StepDirection = reader.ReadBoolean("StepDirection", StepDirection);
  Seek0Cnt = std::clamp(reader.ReadInteger("Seek0Cnt", Seek0Cnt), 0, 256);
  int32_t ix = reader.ReadInteger("IX", IX);
  int32_t cylinder = reader.ReadInteger("Cyl", Cyl);
  int32_t side = reader.ReadInteger("Side", Side);
  // These three reads only skip the saved values.
  reader.ReadInteger("TrkLen", TrkLen);  // derived from the cached track below
  reader.ReadInteger("TrkD", TrkD);
  reader.ReadInteger("TrkI", TrkI);
  int64_t nano_per_byte = reader.ReadInt64("NanoPerByte", NanoPerByte);
  reader.ReadInteger("F_S", int32_t(SectorTable.size()));
  // Both times are capped at MaxTimeNs, so adding a wait to them cannot overflow int64_t.
  Next = std::clamp<int64_t>(reader.ReadInt64("Next", Next), 0, MaxTimeNs);
  Time = std::clamp<int64_t>(reader.ReadInt64("Time", Time), 0, MaxTimeNs);
  // The step time in nanoseconds is kept between 1 ms and 30 ms.
  StepTime = std::clamp(reader.ReadInteger("StepTime", StepTime), 1000000, 30000000);
  Ptr = reader.ReadInteger("Ptr", Ptr);
  Len = std::clamp(reader.ReadInteger("Len", Len), -1, 1 << 20);
  LastCRC = reader.ReadInteger("LastCRC", LastCRC);
  SkipCurrentWait = reader.ReadBoolean("SkipCurrentWait", SkipCurrentWait);

  State = state >= 0 && state <= LastState ? uint8_t(state) : 0;
  State2 = state2 >= 0 && state2 <= LastState ? uint8_t(state2) : 0;
  // A saved pair of State 1 and State2 1 is not resumed; State falls back to 0.
  if (State == 1 && State2 == 1) State = 0;
  Drive = drive >= 0 && drive <= 3 ? drive : 0;
  Side = side == 1 ? 1 : 0;
  // IX stays -1 while the track is cached again. The saved index is put back at the end only if it
  // falls inside the rebuilt sector table.
  IX = -1;
  // Passing false for only_if_changed makes the track get cached even if the disk generation looks
  // unchanged. The cylinder is clamped to 0..255.
  CacheTrack(Drive, std::clamp(cylinder, 0, TVGDisk::MaxCylinders - 1), Side, false);
  // When no track was cached (an empty drive or a missing track), the saved byte time is used if
  // it lies in 1..1000000 ns, and 32000 otherwise.
  if (TrkLen == 0) NanoPerByte = nano_per_byte > 0 && nano_per_byte <= 1000000 ? nano_per_byte : 32000;
  IX = ix >= 0 && ix < int32_t(SectorTable.size()) ? ix : -1;
  // Motor stop times are capped like Next and Time.
  for (TVGDisk& disk : Disks) disk.Motor = std::min(disk.Motor, MaxTimeNs);
}
