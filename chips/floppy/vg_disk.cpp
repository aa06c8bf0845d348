/*
 * Keeps one drive's disk as a byte stream of whole formatted tracks built from a plain sector
 * image, with a parallel array that flags the sync bytes written with a missing clock. LoadImage
 * reads the file, limited to the geometry and to MaxImageBytes, and Convert lays out each track: a
 * head, then for each sector an ID field and a data field. The controller reads and writes single
 * bytes. On Flush, BuildImage scans each track with ScanSectors and copies the data fields it
 * finds over the original image before the file is written. Insert, AttachNamed and LoadState
 * decide whether a named file is attached and whether it is locked. Every load and every clear
 * advances Changes, so a track cached from the old bytes goes stale.
 */
#include "chips/floppy/vg_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"

namespace {
// Bytes of one converted track besides the sector data.
constexpr int TrackHead = 80 + 12 + 4;
// The bytes of one sector besides its data, which add up to 166. With the 96-byte head, a track of
// 9 sectors of 512 bytes takes 96 + 9 * (166 + 512) = 6198 bytes.
constexpr int SectorOverhead = 50 + 12 + 3 + 1 + 4 + 2 + 22 + 12 + 3 + 1 + 2 + 54;

// Sides must be 1 or 2, and the cylinder count must fit the Tracks array. The sector count is at
// most 255 because Convert stores R in one byte.
bool ValidGeometry(int bytes_per_sector, int sides, int tracks_per_side, int sectors_per_track) {
  return bytes_per_sector >= 1 && bytes_per_sector <= 16384 && (sides == 1 || sides == 2) &&
         tracks_per_side >= 1 && tracks_per_side <= TVGDisk::MaxCylinders && sectors_per_track >= 1 &&
         sectors_per_track <= 255;
}
}  // namespace

// Sizes of 256, 512 and 1024 bytes map to codes 1 to 3. Every other size, 128 included, gets 0,
// which ScanSectors reads back as a length of 128.
uint8_t SizeCode(int bytes_per_sector) {
  switch (bytes_per_sector) {
    case 256: return 1;
    case 512: return 2;
    case 1024: return 3;
    default: return 0;
  }
}

// MSB-first CRC-16: each byte is XORed into the high byte, then shifted out bit by bit, with the
// polynomial applied whenever a 1 leaves bit 15.
uint16_t VGCrc(const uint8_t* bytes, size_t count, uint16_t crc) {
  for (size_t i = 0; i < count; ++i) {
    crc ^= uint16_t(bytes[i] << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

// A destructor must not throw, so a failed write-back is only logged, and the bytes written since
// the last flush are lost.
TVGDisk::~TVGDisk() {
  try {
    Flush();
  } catch (const std::exception& e) {
    Log().Write(std::string("TVGDisk: ") + e.what());
  }
}

// WriteProtected, Track, Motor and PersistWrites stay as they are. Resetting Tracks gives every
// track Length 0, meaning the track is absent.
void TVGDisk::Clear() {
  FileName.clear();
  BytesPerSector = SectorsPerTrack = TracksPerSide = SidesPerDisk = 0;
  Bytes.clear();
  Marks.clear();
  Original.clear();
  Tracks = {};
  TrackBytes = 0;
  Dirty = false;
  ReadOnlyFile = false;
  Locked = false;
  ++Changes;
}

// Flush runs first; if it throws, Clear is skipped and the disk stays in the drive.
void TVGDisk::Eject() {
  Flush();
  Clear();
}

const TVGTrack& TVGDisk::TrackAt(int cylinder, int side) const {
  static const TVGTrack none;
  // Any position off the disk yields a shared empty track of Length 0, so callers can ask for any
  // cylinder and side without checking.
  if (cylinder < 0 || cylinder >= MaxCylinders || side < 0 || side > 1) return none;
  return Tracks[size_t(cylinder)][size_t(side)];
}

void TVGDisk::SetByte(int32_t offset, uint8_t value, bool mark) {
  // Writes outside the converted bytes are dropped. Any write in range marks the disk dirty, even
  // if the value is the same.
  if (offset < 0 || offset >= ByteCount()) return;
  Bytes[size_t(offset)] = value;
  Marks[size_t(offset)] = mark;
  Dirty = true;
}

void TVGDisk::LoadImage(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                        int sectors_per_track) {
  // Names are compared exactly: on a case-sensitive file system "A.img"
  // and "a.img" are different disks.
  if (!FileName.empty() && FileName == file_name) return;
  // The old disk is written back and removed before any check, so a load that fails leaves the
  // drive empty.
  Eject();
  std::error_code error;
  if (file_name.empty() || !std::filesystem::is_regular_file(file_name, error) ||
      !ValidGeometry(bytes_per_sector, sides, tracks_per_side, sectors_per_track))
    return;
  std::vector<uint8_t> image;
  try {
    TFileStream file(file_name, TFileStream::TMode::Read);
    // For 512-byte sectors, 9 per track, 80 tracks and 2 sides, this is 737280. The file size and
    // MaxImageBytes can only lower it.
    int64_t wanted = int64_t(bytes_per_sector) * sectors_per_track * tracks_per_side * sides;
    wanted = std::min({wanted, file.Size(), MaxImageBytes});
    image.resize(size_t(wanted));
    file.ReadBuffer(image.data(), image.size());
  } catch (const std::exception& e) {
    Log().Write(std::string("TVGDisk.LoadImage: ") + e.what());
    return;
  }
  FileName = file_name;
  BytesPerSector = bytes_per_sector;
  SectorsPerTrack = sectors_per_track;
  TracksPerSide = tracks_per_side;
  SidesPerDisk = sides;
  // A file without write permission is read-only even for a user who could override that.
  struct stat info {};
  // A file is read-only if the process cannot write it, or if it has no write bit for anyone at
  // all.
  ReadOnlyFile = access(file_name.c_str(), W_OK) != 0 ||
                 (stat(file_name.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
  Convert(image);
}

void TVGDisk::Insert(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                     int sectors_per_track) {
  LoadImage(file_name, bytes_per_sector, sides, tracks_per_side, sectors_per_track);
  // Nothing is unlocked if the load failed. Inserting the file that is already attached unlocks
  // it, because LoadImage keeps the bytes.
  if (HasBytes()) Unlock();
}

void TVGDisk::Unlock() {
  Locked = false;
  if (!FileName.empty()) MachineEnvironment().DiskImageInserted(FileName);
}

bool TVGDisk::IsImageExtension(const std::string& file_name) {
  static const char* const extensions[] = {".img", ".odi", ".fdd", ".trd"};
  const std::string extension = ExtractFileExt(file_name);
  return std::any_of(std::begin(extensions), std::end(extensions),
                     [&](const char* e) { return SameText(extension, e); });
}

void TVGDisk::AttachNamed(const std::string& file_name, int bytes_per_sector, int sides, int tracks_per_side,
                          int sectors_per_track) {
  if (file_name.empty() || file_name == FileName) {
    // The disk in the drive stays as it is (and keeps its lock); no name empties the drive.
    if (file_name.empty()) Eject();
    return;
  }
  const bool trusted = MachineEnvironment().DiskImageTrusted(file_name);
  if (!trusted) {
    // Only a regular file with a disk image's extension, whole tracks long and
    // no longer than the disk, is read at all.
    struct stat info {};
    // A track of 512 bytes times 9 sectors holds 4608 bytes. A file of 737280 bytes is 160 whole
    // tracks and fits; a file of 737281 bytes is refused.
    const int64_t track = int64_t(bytes_per_sector) * sectors_per_track;
    const int64_t capacity = track * tracks_per_side * sides;
    const bool fits = stat(file_name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && track > 0 &&
                      info.st_size > 0 && info.st_size % track == 0 && info.st_size <= capacity;
    if (!fits || !IsImageExtension(file_name)) {
      Log().Write("TVGDisk: not a disk image, not attached: " + file_name);
      Eject();
      return;
    }
  }
  LoadImage(file_name, bytes_per_sector, sides, tracks_per_side, sectors_per_track);
  // Only an untrusted file gets the lock, and only once it has actually been loaded.
  if (HasBytes() && !trusted) {
    Locked = true;
    Log().Write("TVGDisk: attached write-protected (outside the Floppies folder): " + file_name);
  }
}

void TVGDisk::Convert(const std::vector<uint8_t>& image) {
  Original = image;
  const int64_t track_data = int64_t(BytesPerSector) * SectorsPerTrack;
  TrackBytes = TrackHead + SectorsPerTrack * (SectorOverhead + BytesPerSector);
  // Tracks the file does not reach at all stay empty instead of shifting the layout.
  const int64_t track_count = (int64_t(image.size()) + track_data - 1) / track_data;
  Bytes.clear();
  Bytes.reserve(size_t(track_count * TrackBytes));
  Marks.clear();
  Marks.reserve(Bytes.capacity());
  // Every byte gets exactly one flag, which keeps Bytes and Marks the same length; SetByte and
  // ScanSectors index both arrays with the same offset.
  auto put = [&](uint8_t value, int count, bool mark = false) {
    Bytes.insert(Bytes.end(), size_t(count), value);
    Marks.insert(Marks.end(), size_t(count), mark);
  };
  for (int64_t k = 0; k < track_count; ++k) {
    // Sides alternate in the image: with two sides, image track k is cylinder k/2, side k%2.
    const int cylinder = int(k / SidesPerDisk), side = int(k % SidesPerDisk);
    TVGTrack& track = Tracks[size_t(cylinder)][size_t(side)];
    track.Length = TrackBytes;
    track.Offset = track.MarkOffset = int32_t(Bytes.size());
    // The track head carries no mark flags, so ScanSectors never takes its bytes for a sync.
    put(0x4E, 80);
    put(0x00, 12);
    put(0xC2, 4);
    for (int r = 1; r <= SectorsPerTrack; ++r) {
      put(0x4E, 50);
      put(0x00, 12);
      // Only these A1 bytes are flagged. ScanSectors looks for a flagged A1 followed by FE for an
      // ID field, and by F8 or FB for a data field.
      put(0xA1, 3, true);
      put(0xFE, 1);
      put(uint8_t(cylinder), 1);
      put(uint8_t(side), 1);
      // Sector numbers start at 1, and BuildImage looks them up by that number.
      put(uint8_t(r), 1);
      put(SizeCode(BytesPerSector), 1);
      put(0x00, 2);
      put(0x4E, 22);
      put(0x00, 12);
      put(0xA1, 3, true);
      put(0xFB, 1);
      // For image track 3 and sector 2 of a 9 x 512 layout this is 3 * 4608 + 512 = 14336. Bytes
      // past the end of the file are taken as 0.
      const int64_t from = k * track_data + int64_t(r - 1) * BytesPerSector;
      for (int i = 0; i < BytesPerSector; ++i) {
        const int64_t at = from + i;
        put(at < int64_t(image.size()) ? image[size_t(at)] : 0, 1);
      }
      put(0x00, 2);
      put(0x4E, 54);
    }
  }
  // A fresh conversion has nothing to write back; the new generation makes cached tracks of the
  // old bytes stale.
  Dirty = false;
  ++Changes;
}

void TVGDisk::ScanSectors(const TVGTrack& track, std::vector<TVGSector>& sectors) const {
  sectors.clear();
  // A track that does not lie wholly inside the bytes yields no sectors.
  if (track.Length <= 0 || track.Offset < 0 || int64_t(track.Offset) + track.Length > ByteCount()) return;
  const int32_t end = track.Offset + track.Length;
  // p + 6 < end keeps C, H, R, N and the byte after them inside the track. Only the last A1 of a
  // sync run is followed by FE, so each ID field is listed once. At most MaxSectors are listed.
  for (int32_t p = track.Offset; p + 6 < end && sectors.size() < size_t(MaxSectors); ++p) {
    if (Bytes[size_t(p)] != 0xA1 || !Marks[size_t(p)] || Bytes[size_t(p + 1)] != 0xFE) continue;
    TVGSector s;
    s.IdFound = true;
    s.IdOffset = p + 2;
    s.C = Bytes[size_t(p + 2)];
    s.H = Bytes[size_t(p + 3)];
    s.R = Bytes[size_t(p + 4)];
    s.N = Bytes[size_t(p + 5)];
    s.After = Bytes[size_t(p + 6)];
    // N = 2 gives 512 bytes and N = 3 gives 1024; a code of 4 wraps to 128.
    s.DataLength = 128 << (s.N & 3);  // the chip looks at the low two bits only
    // The search starts past the ID field and stops at the first flagged A1 whose next byte is
    // unflagged. If that mark is not F8 or FB (for example, the next sector's ID), this sector has
    // no data field.
    for (int32_t q = p + 8; q + 1 < end; ++q) {
      if (Bytes[size_t(q)] != 0xA1 || !Marks[size_t(q)] || Marks[size_t(q + 1)]) continue;
      const uint8_t mark = Bytes[size_t(q + 1)];
      if (mark == 0xF8 || mark == 0xFB) {
        s.DataFound = true;
        s.DataOffset = q + 2;
      }
      break;
    }
    sectors.push_back(s);
  }
}

std::vector<uint8_t> TVGDisk::BuildImage() const {
  const int64_t track_data = int64_t(BytesPerSector) * SectorsPerTrack;
  const int64_t full = track_data * TracksPerSide * SidesPerDisk;
  // The max with 1 avoids dividing by zero when nothing was converted.
  const int64_t track_count = int64_t(ByteCount()) / std::max(TrackBytes, 1);
  // The copy starts from the loaded image, so sectors not found on a track keep their original
  // bytes.
  std::vector<uint8_t> image = Original;
  // The image grows to cover every converted track, but never past the full geometry.
  image.resize(size_t(std::min(full, std::max<int64_t>(int64_t(Original.size()), track_count * track_data))));
  std::vector<TVGSector> sectors;
  for (int64_t k = 0; k < track_count; ++k) {
    const TVGTrack& track = Tracks[size_t(k / SidesPerDisk)][size_t(k % SidesPerDisk)];
    ScanSectors(track, sectors);
    const int32_t end = track.Offset + track.Length;
    for (int r = 1; r <= SectorsPerTrack; ++r) {
      // The first sector with this R and a data field is taken, whatever its C and H. Later
      // duplicates are ignored.
      auto found = std::find_if(sectors.begin(), sectors.end(),
                                [r](const TVGSector& s) { return s.R == r && s.DataFound; });
      if (found == sectors.end()) continue;
      const int64_t to = k * track_data + int64_t(r - 1) * BytesPerSector;
      // The copy never runs past the sector size, the image sector or the end of the track.
      const int32_t count = std::min({found->DataLength, BytesPerSector, end - found->DataOffset});
      for (int32_t i = 0; i < count && to + i < int64_t(image.size()); ++i)
        image[size_t(to + i)] = Bytes[size_t(found->DataOffset + i)];
    }
  }
  return image;
}

void TVGDisk::Flush() {
  if (!Dirty || FileName.empty()) return;
  // Writes that cannot be stored are dropped by clearing Dirty. The bytes keep them until the disk
  // is ejected.
  if (ReadOnlyFile || Locked || !PersistWrites) {
    Dirty = false;
    return;
  }
  std::vector<uint8_t> image = BuildImage();
  // The old image becomes the ".BAK" once the new one is completely written.
  TSafeFileStream file(FileName);
  file.Write(image.data(), image.size());
  file.Commit(".BAK");
  // The written image becomes the base for the next write-back.
  Original = std::move(image);
  Dirty = false;
}

// Only the geometry, the file name, the head position and the motor time are saved, not the bytes.
// Writes not yet flushed are not part of the state.
void TVGDisk::SaveState(TQrWriter& writer, std::string_view group) const {
  writer.BeginGroup(group);
  writer.WriteInteger("BytesPerSector", BytesPerSector);
  writer.WriteInteger("SectorsPerTrack", SectorsPerTrack);
  writer.WriteInteger("TracksPerSide", TracksPerSide);
  writer.WriteInteger("SidesPerDisk", SidesPerDisk);
  writer.WriteBoolean("WriteProtected", WriteProtected);
  writer.WriteString("FileName", FileName);
  writer.WriteInteger("Track", Track);
  writer.WriteInt64("Motor", Motor);
  writer.EndGroup(group);
}

// Each value falls back to the current one when it is missing. The head is clamped to 0..255 and
// the motor time to zero or more.
void TVGDisk::LoadState(TQrReader& reader, std::string_view group) {
  reader.BeginGroup(group);
  const int bytes = reader.ReadInteger("BytesPerSector", BytesPerSector);
  const int sectors = reader.ReadInteger("SectorsPerTrack", SectorsPerTrack);
  const int tracks = reader.ReadInteger("TracksPerSide", TracksPerSide);
  const int sides = reader.ReadInteger("SidesPerDisk", SidesPerDisk);
  WriteProtected = reader.ReadBoolean("WriteProtected", WriteProtected);
  const std::string name = reader.ReadString("FileName", FileName);
  Track = std::clamp(reader.ReadInteger("Track", Track), 0, MaxCylinders - 1);
  Motor = std::max<int64_t>(reader.ReadInt64("Motor", Motor), 0);
  reader.EndGroup(group);
  // The same file name keeps the disk as it is, with its lock and unsaved writes. An empty name
  // empties the drive.
  AttachNamed(name, bytes, sides, tracks, sectors);
}
