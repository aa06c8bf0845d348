#include "machines/agat/agat_floppy.h"

#include <algorithm>

#include "chips/floppy/floppy_drive.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

TAgatFloppy::TAgatFloppy(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  // The drives join the machine's list right after the controller; the
  // machine owns them.
  for (int32_t i = 0; i < DriveCount; ++i) {
    auto* drive = new TFloppyDrive(machine, Name() + "Drive" + std::to_string(i + 1));
    drive->SetSideCount(2);
    drive->SetTrackCount(TAgatFloppyImage::Tracks);
    Drives[static_cast<size_t>(i)] = drive;
  }
}

void TAgatFloppy::Reset() {
  Rom.fill(0xFF);
  MachineEnvironment().ReadRomFile("FLOPPY1M", Rom.data(), Rom.size());
  RK = 0;
  R = 0;
  W = 0;
  RD = 0xFF;
  Position = 0;
}

void TAgatFloppy::InsertImage(int32_t drive, const std::string& file_name) {
  if (drive < 0 || drive >= DriveCount) return;
  Images[static_cast<size_t>(drive)].Load(file_name);
}

void TAgatFloppy::SaveImage(int32_t drive, const std::string& file_name) {
  if (drive < 0 || drive >= DriveCount) return;
  Images[static_cast<size_t>(drive)].Save(file_name);
}

void TAgatFloppy::EjectImage(int32_t drive) {
  if (drive < 0 || drive >= DriveCount) return;
  Images[static_cast<size_t>(drive)].Clear();
}

// The head walks from its last position to the one the angle gives, in
// tenths of a byte; byte k of the track has passed when the walk reaches
// (k + 1) x 10. Only the last byte stays in R, but a sync byte anywhere on
// the way clears the sync bit. (The walk wraps from the track's end to 0,
// so the track's last byte, a gap byte, never passes.)
void TAgatFloppy::Advance(TExtended microseconds) {
  TFloppyDrive& drive = *Drives[0];
  drive.Rotate(microseconds);
  const TAgatFloppyImage& image = Images[0];
  if (image.Empty()) return;
  const int32_t target = static_cast<int32_t>(int64_t{drive.Angle} * PositionSteps / 65536);
  const int32_t from = Position;
  Position = target;
  if (target == from) return;
  const int32_t track = drive.Track * 2 + ((RK & SideBit) ? 1 : 0);
  if (track < 0 || track >= TAgatFloppyImage::Tracks) return;
  const size_t base = static_cast<size_t>(track) * TAgatFloppyImage::TrackBytes;
  int32_t last = -1;
  auto pass = [&](int32_t first, int32_t end) {  // bytes first .. end - 1
    for (int32_t k = first; k < end; ++k) {
      if (image.Sync[base + static_cast<size_t>(k)]) RD &= static_cast<uint8_t>(~NoSyncBit);
      last = k;
    }
  };
  if (target > from) {
    pass(from / 10, target / 10);
  } else {
    pass(from / 10, TAgatFloppyImage::TrackBytes - 1);
    pass(0, target / 10);
  }
  if (last < 0) return;
  const size_t at = base + static_cast<size_t>(last);
  R = image.Sync[at] ? 0xFF : image.Data[at];
  RD |= ReadyBit;
}

uint8_t TAgatFloppy::Status() const {
  if (!(RK & MotorBit)) return 0xF0;
  const TFloppyDrive& drive = *Drives[0];
  uint8_t status = 0;
  if (drive.IsBusy() || Position % 10 != 0) status |= 0x80;
  if (!drive.IsTrack0()) status |= 0x40;
  if (CanWrite && !drive.WriteProtected) status |= 0x20;
  if (!drive.IsIndex()) status |= 0x10;
  return status;
}

uint8_t TAgatFloppy::ReadRegister(int32_t n) {
  switch (n & 0x0F) {
    case 1: return Status();
    case 4:
      RD &= static_cast<uint8_t>(~ReadyBit);
      return R;
    case 6: return RD & 0xC0;
    default: return 0xFF;
  }
}

void TAgatFloppy::WriteRegister(int32_t n, uint8_t value) {
  // Registers 3 and 7 set one bit: bits 3-1 of the value choose it, bit 0 is its new state.
  auto set_bit = [value](uint8_t& reg) {
    const uint8_t mask = static_cast<uint8_t>(1 << ((value >> 1) & 7));
    reg = (value & 1) ? static_cast<uint8_t>(reg | mask) : static_cast<uint8_t>(reg & ~mask);
  };
  switch (n & 0x0F) {
    case 2:
      RK = value;
      Drives[0]->SetMotor((RK & MotorBit) != 0);
      break;
    case 3:
      set_bit(RK);
      Drives[0]->SetMotor((RK & MotorBit) != 0);
      break;
    case 5: W = value; break;
    case 6: RD = value; break;
    case 7: set_bit(RD); break;
    case 9:
      if (RK & StepInBit)
        Drives[0]->StepIn();
      else
        Drives[0]->StepOut();
      break;
    case 10: RD |= NoSyncBit; break;
    default: break;
  }
}

void TAgatFloppy::SaveState(TQrWriter& writer) {
  writer.WriteByte("RK", RK);
  writer.WriteByte("R", R);
  writer.WriteByte("W", W);
  writer.WriteByte("RD", RD);
  writer.WriteInteger("Position", Position);
  for (int32_t i = 0; i < DriveCount; ++i) {
    const std::string group = "Image" + std::to_string(i + 1);
    writer.BeginGroup(group);
    writer.WriteString("FileName", Images[static_cast<size_t>(i)].FileName);
    writer.EndGroup(group);
  }
}

void TAgatFloppy::LoadImageGroup(TQrReader& reader, const char* group, int32_t drive) {
  reader.BeginGroup(group);
  TAgatFloppyImage& image = Images[static_cast<size_t>(drive)];
  const std::string name = reader.ReadString("FileName", image.FileName);
  reader.EndGroup(group);
  // The disk comes from its file again; a missing file leaves the drive empty.
  image.Clear();
  if (!name.empty()) image.Load(name);
}

void TAgatFloppy::LoadState(TQrReader& reader) {
  RK = reader.ReadByte("RK", RK);
  R = reader.ReadByte("R", R);
  W = reader.ReadByte("W", W);
  RD = reader.ReadByte("RD", RD);
  // A position outside the track would walk for ages or index before the stream.
  Position = std::clamp(reader.ReadInteger("Position", Position), 0, PositionSteps - 1);
  LoadImageGroup(reader, "Image1", 0);
  LoadImageGroup(reader, "Image2", 1);
}
