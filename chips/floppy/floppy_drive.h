#pragma once
// The mechanics of one floppy drive (motor, rotation angle, head position,
// index pulse, head settling) for controllers that handle the data stream
// themselves.
#include <cstdint>
#include <string>

#include "framework/device.h"
#include "framework/extended.h"

class TFloppyDrive : public TDevice {
 public:
  static constexpr int IndexAngle = 835;  // of 65 536 per revolution
  static constexpr TExtended StepSettleMicroseconds = 10000;

  TFloppyDrive(TMachine* machine, std::string name);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Turns the disk up to the given emulated time in microseconds.
  void Rotate(TExtended microseconds);
  void SetMotor(bool on);
  void StepIn();
  void StepOut();
  void SetTrack(int32_t track);
  void SetTrackCount(int32_t count);
  void SetSideCount(int32_t count);
  bool IsTrack0() const { return Track == 0; }
  bool IsIndex() const { return Motor && Angle < IndexAngle; }
  bool IsBusy() const { return BusyCounter != 0; }

  bool Motor = false;
  int32_t Angle = 0;  // 0..65535 = one revolution
  int32_t Track = 0;
  int32_t TrackCount = 0;  // both sides together
  int32_t SideCount = 1;
  bool WriteProtected = false;
  TExtended OldMicrosecond = 0;
  bool MotorChanged = true;  // restart the time base at the next rotation
  TExtended DeltaF = 0;
  TExtended BusyCounter = 0;  // µs of head settling left
  int32_t Speed = 3;

 private:
  int32_t LastTrack() const;
};
