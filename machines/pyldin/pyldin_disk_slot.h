#pragma once
// One of the Pyldin's two disk slots, served at BIOS level by 512-byte
// sectors: an image file held in memory, written back (keeping the old file
// as ".BAK") when the disk leaves the slot, or a host floppy drive ("A:",
// "B:") read and written sector by sector.
#include <cstdint>
#include <string>
#include <vector>

class TPyldinDiskSlot {
 public:
  static constexpr int32_t SectorBytes = 512;
  static constexpr int64_t MaxImageBytes = 1474560;
  // Images up to this size have 9 sectors per track side, larger ones 18.
  static constexpr int64_t SmallImageBytes = 737280;
  static constexpr uint8_t NotReady = 64;

  TPyldinDiskSlot() = default;
  ~TPyldinDiskSlot();
  TPyldinDiskSlot(const TPyldinDiskSlot&) = delete;
  TPyldinDiskSlot& operator=(const TPyldinDiskSlot&) = delete;

  // "A:" and "B:" (any case) name the host's floppy drives; any other name
  // is an image file, read whole. A missing or unreadable file leaves the
  // slot empty with no name. The disk in the slot is written back first.
  void Insert(const std::string& name);
  // Writes the disk back when it was written to, then empties the slot.
  void Eject();
  // Writes the image into its file when it was written to, the old file kept
  // as ".BAK"; throws EEmulatorError when the file cannot be written.
  void Flush();

  // 0 on success, NotReady when there is no disk or the sector lies outside it.
  uint8_t ReadSector(int32_t track, int32_t side, int32_t sector, uint8_t* buffer);
  uint8_t WriteSector(int32_t track, int32_t side, int32_t sector, const uint8_t* buffer);
  // Fills every sector of the track side with the format byte.
  uint8_t FormatTrack(int32_t track, int32_t side);

  // The track side lies within the disk.
  bool HasTrack(int32_t track, int32_t side) const { return Ready() && Offset(track, side, 1) >= 0; }

  static bool IsHostDriveName(const std::string& name);
  const std::string& Name() const { return FileName; }
  bool Ready() const;
  bool IsHostDrive() const { return !HostDevice.empty(); }
  bool IsDirty() const { return Dirty; }
  const std::vector<uint8_t>& Image() const { return Bytes; }
  int32_t SectorsPerTrack() const;

  // Milliseconds to wait after each host-drive access.
  int32_t FloppyPause = 5;
  // Off for throwaway sessions (fuzzing): written data is then never stored.
  bool PersistWrites = true;
  // Named by a document, outside the Floppies folder and never inserted by
  // the user here: written data stays in memory, the file is never written.
  // Inserting the image again lifts the lock.
  bool Locked = false;

 private:
  // Byte offset of the sector in the image, -1 when it is outside.
  int64_t Offset(int32_t track, int32_t side, int32_t sector) const;
  bool HostTransfer(int64_t offset, uint8_t* buffer, bool write);

  std::string FileName;
  std::string HostDevice;  // /dev/fd0 or /dev/fd1
  std::vector<uint8_t> Bytes;
  bool Dirty = false;
};
