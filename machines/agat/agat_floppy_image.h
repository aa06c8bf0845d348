#pragma once
// One disk of the Agat's 840 KiB drives: the sector image of a file turned
// into the raw byte stream that passes under the head (gap, address mark,
// header, data mark, sector bytes, checksum) with a map of the sync bytes,
// and the sectors written back from the stream when the disk is saved.
//
// Files hold 160 tracks of 21 sectors of 256 bytes, track after track
// (track t: cylinder t div 2, side t mod 2). Some files start with a
// 256-byte header of the emulator that made them, and some carry a few
// bytes after the sectors; both are kept and written back unchanged.
#include <cstdint>
#include <string>
#include <vector>

class TAgatFloppyImage {
 public:
  static constexpr int32_t Tracks = 160;
  static constexpr int32_t SectorsPerTrack = 21;
  static constexpr int32_t SectorBytes = 256;
  static constexpr int32_t SectorDataBytes = Tracks * SectorsPerTrack * SectorBytes;  // 860 160
  // The raw track: a gap, then per sector the address field, a gap, the
  // data field and a gap.
  static constexpr int32_t TrackGap = 2560;
  static constexpr int32_t SectorStreamBytes = 297;
  static constexpr int32_t TrackBytes = TrackGap + SectorsPerTrack * SectorStreamBytes;  // 8 797
  static constexpr int32_t StreamBytes = Tracks * TrackBytes;                            // 1 407 520
  // Where a sector's first data byte lies in its field.
  static constexpr int32_t DataInSector = 18;
  // The header some files begin with, and its size.
  static constexpr const char* HeaderSignature = "Agathe emulator virtual disk";
  static constexpr int32_t HeaderBytes = 256;
  // Files above this size are not disk images of these drives.
  static constexpr int64_t MaxFileBytes = 16 << 20;

  // Stream offset of the first data byte of a sector.
  static int32_t DataOffset(int32_t track, int32_t sector) {
    return track * TrackBytes + TrackGap + sector * SectorStreamBytes + DataInSector;
  }
  // The checksum of a data field: an add with carry over the bytes, the
  // carry of each addition going into the next, the last one dropped.
  static uint8_t Checksum(const uint8_t* bytes, int32_t count);
  // Where the sectors start in a file of these bytes: after the header when
  // the file has one, else 0; -1 when the file is too short for the sectors.
  static int64_t SectorStart(const uint8_t* bytes, int64_t size);

  bool Empty() const { return Data.empty(); }
  // Builds the stream from a whole file's bytes; false (and empty) when the
  // file holds no complete image.
  bool Build(const std::vector<uint8_t>& file);
  // Loads and builds a file; false (and empty) when it is missing,
  // unreadable, too short or too large.
  bool Load(const std::string& file_name);
  // The file's bytes again, its sectors taken from the stream.
  std::vector<uint8_t> FileBytes() const;
  // Writes FileBytes through a temporary file; an existing file is kept as
  // ".BAK" first. Throws EEmulatorError when the disk is empty or the file
  // cannot be written.
  void Save(const std::string& file_name);
  void Clear();

  std::string FileName;       // empty: no disk
  std::vector<uint8_t> Data;  // the raw stream of all tracks
  std::vector<uint8_t> Sync;  // 0xFF where Data holds a sync byte, else 0

 private:
  std::vector<uint8_t> Header;   // bytes of the file before the sectors
  std::vector<uint8_t> Trailer;  // bytes of the file after the sectors
};
