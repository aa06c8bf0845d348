#pragma once
// KR1818VG93 floppy disk controller (register- and command-compatible with
// the WD1793) with four drives. Every command is a timed state machine run
// lazily up to the time of each register access; time is in nanoseconds of
// emulated time, which the machine derives from its tact count.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chips/floppy/vg_disk.h"
#include "framework/device.h"

class TKR1818VG93 : public TDevice {
 public:
  static constexpr uint8_t ControlIntrq = 0x80;
  static constexpr uint8_t ControlDrq = 0x40;

  TKR1818VG93(TMachine* machine, std::string name);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Runs the controller up to the given time; call before every register access.
  void Update(int64_t time_ns);
  uint8_t ReadStatus();
  uint8_t ReadTrack() const { return TrackReg; }
  uint8_t ReadSector() const { return SectorReg; }
  uint8_t ReadData();
  uint8_t ReadControl() const { return Control; }
  void WriteCommand(uint8_t value);
  void WriteTrack(uint8_t value) { TrackReg = value; }
  void WriteSector(uint8_t value) { SectorReg = value; }
  void WriteData(uint8_t value);
  void SelectDrive(int drive);
  void SelectSide(int side);
  void SkipWait();
  void MotorOn();
  void LoadDisk0(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                 int sectors_per_track) {
    LoadDisk(0, file_name, bytes_per_sector, sides, tracks_per_side, sectors_per_track);
  }
  void EjectDisk0() { EjectDisk(0); }
  // Any drive (0..3): the user puts a disk in (TVGDisk::Insert), and the
  // track under the head is cached again. Ejecting stores what was written
  // into the image file first.
  void LoadDisk(int drive, const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                int sectors_per_track);
  void EjectDisk(int drive);

  TVGDisk& Disk(int drive) { return Disks.at(size_t(drive)); }
  int CurrentDrive() const { return Drive; }
  int CurrentSide() const { return Side; }
  uint8_t CommandRegister() const { return Command; }
  // End of the wait now running: the time of the next event (a step, a
  // byte under the head). Lets a caller jump straight to it.
  int64_t NextEventTime() const { return Next; }
  int64_t NanoPerByteTime() const { return NanoPerByte; }
  int32_t SectorsFound() const { return int32_t(SectorTable.size()); }

  // 5 for Orion, Specialist MX and Spectrum; 4 for Vector-06C and Bashkiria-2M.
  int32_t RevolutionsPerSecond = 5;

 private:
  enum TFindMode { FindAnyId, FindCylinderSector, FindCylinderSectorSide };

  TVGDisk& CurrentDisk();
  int64_t RevolutionNs() const;
  void CacheTrack(int drive, int cylinder, int side, bool only_if_changed);
  void RebuildSectors();
  void FindSector(TFindMode mode, bool data_field);
  void Step(uint8_t from_state);
  void Wait(int64_t ns, uint8_t then);
  void SetDrq();
  bool DrqPending() const { return (Control & ControlDrq) != 0; }
  bool TrackHolds(int32_t offset) const;
  uint8_t TrackByte(int32_t offset, uint8_t fallback) const;
  void PutByte(int32_t offset, uint8_t value, bool mark = false);
  void RunStates(bool skip_requested);
  void EndTrackWrite();

  std::array<TVGDisk, 4> Disks;
  int32_t Drive = 0;
  uint8_t Data = 0, SectorReg = 0, TrackReg = 0;
  uint8_t Command = 0;
  uint8_t Status = 0;
  uint8_t Control = 0;
  bool StepDirection = false;
  uint8_t State = 0, State2 = 0;
  int32_t Seek0Cnt = 0;
  int32_t IX = -1;
  int32_t Cyl = 0, Side = 0;
  int32_t TrkLen = 0;
  int32_t TrkD = -1, TrkI = -1;
  int64_t NanoPerByte = 0;
  std::vector<TVGSector> SectorTable;
  int64_t Next = 0;
  int64_t Time = 0;
  int32_t StepTime = 0;
  int32_t Ptr = 0, Len = 0;
  int32_t LastCRC = 0;
  bool SkipCurrentWait = false;
  uint32_t CachedGeneration = 0;  // of the disk whose track is cached
};
