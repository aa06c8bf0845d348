/*
 * Turns a sector image file into the raw byte stream of all 160 tracks, and back. Build lays out
 * each track as a long gap and then, per sector, an address mark, the track and sector, a field
 * end, a short gap, a data mark, the 256 bytes, their checksum, a field end and a gap. It marks
 * the sync byte of each mark in Sync. FileBytes reads the sectors back from the fixed offsets
 * DataOffset gives, so bytes changed in the stream reach the file. Save writes them between the
 * header and trailer kept from loading.
 */
#include "machines/agat/agat_floppy_image.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/stream.h"

namespace {

// The fixed bytes of a sector's field in the stream; the track, the sector,
// the data and the checksum go between them.
constexpr uint8_t AddressMark[] = {0xA4, 0xFF, 0x95, 0x6A};  // the 0xFF is the sync byte
constexpr uint8_t DataMark[] = {0xA4, 0xFF, 0x6A, 0x95};
constexpr uint8_t FieldEnd[] = {0x5A, 0xA4};
constexpr uint8_t Gap = 0xAA;
// Per sector: 4 mark + 3 header + 2 end + 5 gap = 14, plus 4 of data mark puts the data at 18
// (DataInSector); 18 + 256 + 1 checksum + 2 end + 20 gap = 297 (SectorStreamBytes).
constexpr int32_t GapAfterAddress = 5, GapAfterData = 20;

}  // namespace

// Example: bytes FFh, 02h: FFh gives sum FFh, carry 0; FFh + 02h = 101h gives sum 01h, carry 1,
// which only a further byte would take; the result is 01h.
uint8_t TAgatFloppyImage::Checksum(const uint8_t* bytes, int32_t count) {
  unsigned sum = 0, carry = 0;
  for (int32_t i = 0; i < count; ++i) {
    const unsigned v = sum + bytes[i] + carry;
    carry = v > 0xFF ? 1 : 0;
    sum = v & 0xFF;
  }
  return static_cast<uint8_t>(sum);
}

int64_t TAgatFloppyImage::SectorStart(const uint8_t* bytes, int64_t size) {
  const size_t signature = std::strlen(HeaderSignature);
  // The header counts only when a full set of sectors follows it; a file with the signature but
  // too short for that is read with its sectors at 0.
  if (size >= HeaderBytes + int64_t{SectorDataBytes} && std::memcmp(bytes, HeaderSignature, signature) == 0)
    return HeaderBytes;
  return size >= SectorDataBytes ? 0 : -1;
}

void TAgatFloppyImage::Clear() {
  FileName.clear();
  Data.clear();
  Data.shrink_to_fit();
  Sync.clear();
  Sync.shrink_to_fit();
  Header.clear();
  Trailer.clear();
}

bool TAgatFloppyImage::Build(const std::vector<uint8_t>& file) {
  // The name is kept aside because Clear wipes it, and put back only on success, so a refused file
  // leaves FileName empty.
  const std::string name = FileName;
  Clear();
  const int64_t start = SectorStart(file.data(), static_cast<int64_t>(file.size()));
  if (start < 0 || static_cast<int64_t>(file.size()) > MaxFileBytes) return false;
  const uint8_t* sectors = file.data() + start;
  Header.assign(file.begin(), file.begin() + start);
  // Everything after the sectors, up to the size limit, becomes the trailer.
  Trailer.assign(file.begin() + start + SectorDataBytes, file.end());
  Data.resize(StreamBytes);
  Sync.assign(StreamBytes, 0);
  uint8_t* out = Data.data();
  auto put = [&out](const uint8_t* bytes, size_t count) {
    std::memcpy(out, bytes, count);
    out += count;
  };
  auto fill = [&out](uint8_t value, int32_t count) {
    std::memset(out, value, static_cast<size_t>(count));
    out += count;
  };
  // The index is taken from the write position before the mark is put, so index 1 lands on the FFh
  // of the mark.
  auto sync_at = [this, &out](int32_t index_in_mark) { Sync[static_cast<size_t>(out - Data.data()) + index_in_mark] = 0xFF; };
  for (int32_t track = 0; track < Tracks; ++track) {
    fill(Gap, TrackGap);
    for (int32_t sector = 0; sector < SectorsPerTrack; ++sector) {
      // Sector s of track t lies at (t × 21 + s) × 256 from the start of the sectors.
      const uint8_t* bytes = sectors + (static_cast<int64_t>(track) * SectorsPerTrack + sector) * SectorBytes;
      sync_at(1);
      put(AddressMark, sizeof AddressMark);
      const uint8_t header[] = {0x00, static_cast<uint8_t>(track), static_cast<uint8_t>(sector)};
      put(header, sizeof header);
      put(FieldEnd, sizeof FieldEnd);
      fill(Gap, GapAfterAddress);
      sync_at(1);
      put(DataMark, sizeof DataMark);
      put(bytes, SectorBytes);
      const uint8_t checksum = Checksum(bytes, SectorBytes);
      put(&checksum, 1);
      put(FieldEnd, sizeof FieldEnd);
      fill(Gap, GapAfterData);
    }
  }
  FileName = name;
  return true;
}

bool TAgatFloppyImage::Load(const std::string& file_name) {
  // Clear runs first, so a refused file still drops the disk that was in the image.
  Clear();
  std::error_code error;
  if (file_name.empty() || !std::filesystem::is_regular_file(file_name, error)) return false;
  const auto size = std::filesystem::file_size(file_name, error);
  if (error || size < static_cast<uintmax_t>(SectorDataBytes) || size > static_cast<uintmax_t>(MaxFileBytes))
    return false;
  std::vector<uint8_t> file;
  try {
    file = ReadWholeFile(file_name);
  } catch (const std::exception& e) {
    Log().Write(std::string("TAgatFloppyImage.Load: ") + e.what());
    return false;
  }
  // Set before Build, which keeps the name it finds on success.
  FileName = file_name;
  if (Build(file)) return true;
  Clear();
  return false;
}

std::vector<uint8_t> TAgatFloppyImage::FileBytes() const {
  std::vector<uint8_t> file(Header);
  file.reserve(Header.size() + SectorDataBytes + Trailer.size());
  for (int32_t track = 0; track < Tracks; ++track)
    for (int32_t sector = 0; sector < SectorsPerTrack; ++sector) {
      // Only the 256 data bytes are taken; marks, gaps and checksum stay in the stream alone.
      const auto from = Data.begin() + DataOffset(track, sector);
      file.insert(file.end(), from, from + SectorBytes);
    }
  file.insert(file.end(), Trailer.begin(), Trailer.end());
  return file;
}

void TAgatFloppyImage::Save(const std::string& file_name) {
  if (Empty()) throw EEmulatorError(Translate("SAgatFloppyNoDisk"));
  const std::vector<uint8_t> file = FileBytes();
  std::error_code error;
  // The old file is copied to ".BAK" before being replaced, and a failed copy stops the save
  // before anything is written.
  if (std::filesystem::exists(file_name, error)) {
    std::filesystem::copy_file(file_name, std::filesystem::path(file_name).replace_extension(".BAK"),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw EEmulatorError(Translate("SAgatFloppyNoBackup") + " " + file_name + ": " + error.message());
  }
  TSafeFileStream stream(file_name);
  stream.Write(file.data(), file.size());
  // FileName changes only after the commit returns, so a thrown write keeps the old name.
  stream.Commit();
  FileName = file_name;
}
