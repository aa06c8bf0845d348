/*
 * Models the mechanics of one floppy drive: motor, a 16-bit rotation angle, head cylinder and a
 * head-settling countdown. Rotate acts as the clock. Callers pass the current emulated time in
 * microseconds, and it turns the elapsed time into angle steps. The fractional remainder is kept
 * in DeltaF, so no motion is lost between calls. Stepping loads BusyCounter, which Rotate counts
 * down. Changing the track or side count clamps the head again, and LoadState sanitises every
 * restored value.
 */
#include "chips/floppy/floppy_drive.h"

#include <algorithm>
#include <cmath>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TFloppyDrive::TFloppyDrive(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) { Reset(); }

void TFloppyDrive::Reset() {
  Motor = false;
  Angle = 0;
  Track = 0;
  WriteProtected = false;
  OldMicrosecond = 0;
  DeltaF = 0;
  BusyCounter = 0;
  MotorChanged = true;
}

// Highest cylinder is TrackCount divided by SideCount, minus one; for example 160 tracks on 2
// sides give 79. It is 0 when no tracks are known, so the head is then held at cylinder 0.
int32_t TFloppyDrive::LastTrack() const {
  if (TrackCount <= 0) return 0;
  return std::max(TrackCount / std::max(SideCount, 1) - 1, 0);
}

// On the first call after MotorChanged is set, or when time runs backwards, the time base restarts
// at the given time, so that call adds only DeltaF.
void TFloppyDrive::Rotate(TExtended microseconds) {
  Motor = true;
  if (MotorChanged || microseconds < OldMicrosecond) {
    MotorChanged = false;
    OldMicrosecond = microseconds;
    BusyCounter = 0;
  }
  const TExtended elapsed = microseconds - OldMicrosecond;
  // The angle advances Speed × 0.065536 units per microsecond plus the carried fraction. With
  // Speed 3 that is 0.196608 per µs, so a 65536-unit revolution takes about 333333 µs.
  const TExtended a = Speed * TExtended(0.065536) * elapsed + DeltaF;
  const TExtended whole = std::trunc(a);
  // Controllers turn the disk before every register access: whole turns in
  // range take the integer path, the same angle as the remainder gives.
  constexpr TExtended IntegerRange = 4.0e18L;
  // Only the low 16 bits of the step count matter, so values that are huge or negative are reduced
  // by fmod instead of being converted to an integer directly.
  const int64_t steps = whole >= 0 && whole < IntegerRange ? int64_t(whole) : int64_t(std::fmod(whole, TExtended(65536)));
  Angle = int32_t((int64_t(Angle) + (steps & 0xFFFF)) & 0xFFFF);
  DeltaF = a - whole;
  // Head settling counts down by the same elapsed time and stops at zero, which is when IsBusy
  // turns false.
  BusyCounter = std::max<TExtended>(BusyCounter - elapsed, 0);
  OldMicrosecond = microseconds;
}

void TFloppyDrive::SetMotor(bool on) {
  if (on == Motor) return;
  Motor = on;
  // Leaves MotorChanged clear, so the next Rotate measures from the previous OldMicrosecond;
  // Rotate itself sets Motor true on every call.
  MotorChanged = false;
}

void TFloppyDrive::StepOut() {
  // Each step restarts the settle time of 10000 µs, whether or not the head actually moved at the
  // end stop.
  BusyCounter = StepSettleMicroseconds;
  Track = std::max(Track - 1, 0);
}

void TFloppyDrive::StepIn() {
  BusyCounter = StepSettleMicroseconds;
  Track = std::min(Track + 1, LastTrack());
}

void TFloppyDrive::SetTrack(int32_t track) { Track = std::clamp(track, 0, LastTrack()); }

// Counts are floored at 0 tracks and 1 side, and the head is clamped again to the new last
// cylinder.
void TFloppyDrive::SetTrackCount(int32_t count) {
  TrackCount = std::max(count, 0);
  SetTrack(Track);
}

void TFloppyDrive::SetSideCount(int32_t count) {
  SideCount = std::max(count, 1);
  SetTrack(Track);
}

void TFloppyDrive::SaveState(TQrWriter& writer) {
  writer.WriteBoolean("Motor", Motor);
  writer.WriteInteger("Angle", Angle);
  writer.WriteInteger("Track", Track);
  writer.WriteInteger("TrackCount", TrackCount);
  writer.WriteInteger("SideCount", SideCount);
  writer.WriteBoolean("WriteProtected", WriteProtected);
  writer.WriteExtended("OldMicrosecond", OldMicrosecond);
  writer.WriteBoolean("MotorChanged", MotorChanged);
  writer.WriteExtended("DeltaF", DeltaF);
  writer.WriteExtended("BusyCounter", BusyCounter);
}

void TFloppyDrive::LoadState(TQrReader& reader) {
  Motor = reader.ReadBoolean("Motor", Motor);
  int32_t angle = reader.ReadInteger("Angle", Angle);
  // The angle is masked to one revolution; a negative saved angle becomes 0.
  Angle = angle < 0 ? 0 : angle & 0xFFFF;
  int32_t track = reader.ReadInteger("Track", Track);
  TrackCount = std::max(reader.ReadInteger("TrackCount", TrackCount), 0);
  SideCount = std::max(reader.ReadInteger("SideCount", SideCount), 1);
  // The track is applied only after TrackCount and SideCount are restored, so the clamp uses the
  // loaded geometry.
  SetTrack(track);
  WriteProtected = reader.ReadBoolean("WriteProtected", WriteProtected);
  auto finite = [](TExtended value, TExtended fallback) { return std::isfinite(value) ? value : fallback; };
  OldMicrosecond = finite(reader.ReadExtended("OldMicrosecond", OldMicrosecond), 0);
  MotorChanged = reader.ReadBoolean("MotorChanged", MotorChanged);
  DeltaF = finite(reader.ReadExtended("DeltaF", DeltaF), 0);
  // DeltaF must stay in [0, 1) as Rotate leaves it, and BusyCounter is kept within 0..1e9 µs, so a
  // damaged state cannot stall the drive.
  if (DeltaF < 0 || DeltaF >= 1) DeltaF = 0;
  BusyCounter = std::clamp<TExtended>(finite(reader.ReadExtended("BusyCounter", BusyCounter), 0), 0, 1e9);
}
