#pragma once
// The Agat's floppy controller for its 840 KiB drives. It does not decode
// sectors: the program reads the raw stream under the head one byte at a
// time through a data register, with a data-ready bit and a sync-mark bit,
// while the drives supply motor, rotation, head track, track 0 and index.
// The controller works with drive 1 only; drive 2 holds a disk that can be
// loaded, saved and shown, nothing more.
//
// Registers (address AND 0Fh):
//   1 read: status        2 write: control (RK)      3 write: one bit of RK
//   4 read: data (R)      5 write: write data (W)    6 read/write: data status (RD)
//   7 write: one bit of RD                           9 write: step   10 write: RD bit 6 set
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"
#include "framework/extended.h"
#include "machines/agat/agat_floppy_image.h"

class TFloppyDrive;

class TAgatFloppy : public TDevice {
 public:
  static constexpr int32_t DriveCount = 2;
  static constexpr int32_t RomBytes = 256;
  // The head's position within a track is counted in tenths of a byte.
  static constexpr int32_t PositionSteps = TAgatFloppyImage::TrackBytes * 10;
  // RK: motor on (and the status register enabled), side, step direction.
  static constexpr uint8_t MotorBit = 0x80, SideBit = 0x10, StepInBit = 0x04;
  // RD: a byte is waiting in R; cleared when a sync byte passes.
  static constexpr uint8_t ReadyBit = 0x80, NoSyncBit = 0x40;
  // Writing to the disk is not emulated, so the disk reports itself
  // write-protected and the system reports a failed write instead of
  // believing data stored that never was.
  static constexpr bool CanWrite = false;

  // Creates the two drives as devices of the machine, named after this one
  // with "Drive1" and "Drive2" appended.
  TAgatFloppy(TMachine* machine, std::string name);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // drive 0 or 1; other numbers are ignored. A missing, short or oversized
  // file leaves the drive empty.
  void InsertImage(int32_t drive, const std::string& file_name);
  // Writes the drive's disk to the file and makes it the disk's file name;
  // throws EEmulatorError for an empty drive or a file that cannot be written.
  void SaveImage(int32_t drive, const std::string& file_name);
  void EjectImage(int32_t drive);

  // Turns drive 1 up to the time and latches the bytes that passed the head.
  void Advance(TExtended microseconds);
  uint8_t ReadRegister(int32_t n);
  void WriteRegister(int32_t n, uint8_t value);
  uint8_t ReadROM(int32_t offset) const { return Rom[static_cast<size_t>(offset) & (RomBytes - 1)]; }
  uint8_t Status() const;

  TFloppyDrive* Drive(int32_t drive) const { return Drives[static_cast<size_t>(drive & 1)]; }
  TAgatFloppyImage& Image(int32_t drive) { return Images[static_cast<size_t>(drive & 1)]; }
  const TAgatFloppyImage& Image(int32_t drive) const { return Images[static_cast<size_t>(drive & 1)]; }

  uint8_t RK = 0;    // control register
  uint8_t R = 0;     // read data
  uint8_t W = 0;     // write data (kept, never written to the disk)
  uint8_t RD = 0xFF; // data status
  int32_t Position = 0;

 private:
  void LoadImageGroup(TQrReader& reader, const char* group, int32_t drive);

  std::array<TFloppyDrive*, DriveCount> Drives{};
  std::array<TAgatFloppyImage, DriveCount> Images;
  std::array<uint8_t, RomBytes> Rom{};
};
