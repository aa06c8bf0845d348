#pragma once
// One drive of the KR1818VG93: a sector image converted into complete
// tracks (gaps, sync bytes, address marks, ID and data fields). What the
// emulated machine writes goes back into the image file when the drive
// releases the disk.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TQrReader;
class TQrWriter;

struct TVGTrack {
  int32_t Length = 0;  // 0 = no such track
  int32_t Offset = 0;
  int32_t MarkOffset = 0;
};

// An ID field found on a track and the data field that follows it.
struct TVGSector {
  uint8_t C = 0, H = 0, R = 0, N = 0;
  uint8_t After = 0;  // the byte after N
  bool IdFound = false;
  bool DataFound = false;
  int32_t DataOffset = 0;  // first data byte
  int32_t IdOffset = 0;    // the C byte
  int32_t DataLength = 0;
};

class TVGDisk {
 public:
  static constexpr int MaxCylinders = 256;
  static constexpr int MaxSectors = 256;
  // Images larger than this are read only up to it.
  static constexpr int64_t MaxImageBytes = 16 << 20;

  TVGDisk() = default;
  ~TVGDisk();
  TVGDisk(const TVGDisk&) = delete;
  TVGDisk& operator=(const TVGDisk&) = delete;

  // Loads and converts the image; an unreadable file or an unusable geometry
  // leaves the drive empty. The file already in the drive is not reloaded.
  void LoadImage(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                 int sectors_per_track);
  // The user puts a disk in (a drive window): LoadImage, and the file is
  // trusted from now on, so documents naming it attach it unlocked.
  void Insert(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
              int sectors_per_track);
  // The user lifts the lock of a disk a document attached; the file is trusted from now on.
  void Unlock();
  // The file extensions of disk images.
  static bool IsImageExtension(const std::string& file_name);
  // Writes the disk back when it was written to, then empties the drive.
  // A failed write throws and keeps the disk in the drive.
  void Eject();
  // Writes changed sectors into the image file (the old file is kept as
  // ".BAK"); throws EEmulatorError when the file cannot be written.
  void Flush();

  void SaveState(TQrWriter& writer, std::string_view group) const;
  void LoadState(TQrReader& reader, std::string_view group);

  bool HasBytes() const { return !Bytes.empty(); }
  bool IsWriteProtected() const { return WriteProtected || ReadOnlyFile || Locked; }
  // Attached by a document from outside the user's Floppies folder and never
  // inserted by the user: the machine cannot write it and nothing goes back
  // into the file.
  bool IsLocked() const { return Locked; }
  bool IsDirty() const { return Dirty; }
  // Changes whenever the drive gets other bytes (load, eject), so a cached
  // track of the old disk is never used again.
  uint32_t Generation() const { return Changes; }
  const TVGTrack& TrackAt(int cylinder, int side) const;
  int32_t ByteCount() const { return static_cast<int32_t>(Bytes.size()); }
  uint8_t ByteAt(int32_t offset) const { return Bytes[size_t(offset)]; }
  bool MarkAt(int32_t offset) const { return Marks[size_t(offset)] != 0; }
  void SetByte(int32_t offset, uint8_t value, bool mark);
  // The ID fields of a track in the order they pass the head; every look is
  // confined to the track's own bytes.
  void ScanSectors(const TVGTrack& track, std::vector<TVGSector>& sectors) const;

  std::string FileName;
  int32_t BytesPerSector = 0, SectorsPerTrack = 0, TracksPerSide = 0, SidesPerDisk = 0;
  bool WriteProtected = true;
  int32_t Track = 0;  // cylinder under the head, 0..255
  int64_t Motor = 0;  // ns when the motor stops, 0 = stopped
  // Off for throwaway sessions (fuzzing): written data is then never stored.
  bool PersistWrites = true;

 private:
  void Clear();
  // A file a document names is attached only when it looks like a disk image
  // of the geometry the document gives (or the user trusts it).
  void AttachNamed(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                   int sectors_per_track);
  void Convert(const std::vector<uint8_t>& image);
  std::vector<uint8_t> BuildImage() const;

  std::vector<uint8_t> Bytes;
  std::vector<uint8_t> Marks;  // 1 for a sync byte written with a missing clock
  std::array<std::array<TVGTrack, 2>, MaxCylinders> Tracks{};
  std::vector<uint8_t> Original;  // the image as loaded, under sectors not found on write-back
  int32_t TrackBytes = 0;         // length of every converted track
  bool Dirty = false;
  bool ReadOnlyFile = false;
  bool Locked = false;
  uint32_t Changes = 0;
};

// Size code of the ID field for a sector size.
uint8_t SizeCode(int bytes_per_sector);
// CRC-16 (polynomial 1021h) preset to the value after three A1h sync bytes.
uint16_t VGCrc(const uint8_t* bytes, size_t count, uint16_t crc = 0xCDB4);
