/*
 * Insert fills the slot: a host drive name records a device path, and any other name loads up to
 * MaxImageBytes of the file into Bytes. Each sector call turns track, side and sector into a byte
 * offset through Offset. It then copies within Bytes, or opens the device and uses pread or pwrite
 * for that one sector. Writes to an image only set Dirty. Flush, reached from Eject, Insert and
 * the destructor, writes the whole image back, while Locked or PersistWrites off drop the pending
 * changes.
 */
#include "machines/pyldin/pyldin_disk_slot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/stream.h"

namespace {

// A host floppy drive: 80 tracks, two sides, 18 sectors (a 1.44 MB disk).
constexpr int32_t HostSectors = 18;
// 80 tracks x 2 sides x 18 sectors x 512 bytes; this bounds offsets on a host drive.
constexpr int64_t HostBytes = 1474560;

}  // namespace

// A destructor must not throw, so a failed write-back is only logged and those changes are lost.
TPyldinDiskSlot::~TPyldinDiskSlot() {
  try {
    Flush();
  } catch (const std::exception& e) {
    Log().Write(std::string("TPyldinDiskSlot: ") + e.what());
  }
}

bool TPyldinDiskSlot::IsHostDriveName(const std::string& name) {
  return name.size() == 2 && name[1] == ':' && (std::toupper(static_cast<unsigned char>(name[0])) == 'A' ||
                                                std::toupper(static_cast<unsigned char>(name[0])) == 'B');
}

void TPyldinDiskSlot::Insert(const std::string& name) {
  // The old disk is flushed before it is replaced. Clearing Locked here is what lets a new insert
  // lift the lock.
  Eject();
  Locked = false;
  if (name.empty()) return;
  if (IsHostDriveName(name)) {
    FileName = {static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), ':'};
    HostDevice = FileName[0] == 'A' ? "/dev/fd0" : "/dev/fd1";
    return;
  }
  std::error_code error;
  // A missing, non-regular or unopenable path leaves the slot empty, as Eject left it.
  if (!std::filesystem::is_regular_file(name, error)) return;
  std::ifstream file(name, std::ios::binary);
  if (!file) return;
  // At most MaxImageBytes are read and the vector is cut to the count actually read, so the image
  // size is the file size up to that limit.
  std::vector<uint8_t> bytes(static_cast<size_t>(MaxImageBytes));
  file.read(reinterpret_cast<char*>(bytes.data()), MaxImageBytes);
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.empty()) return;
  Bytes = std::move(bytes);
  FileName = name;
}

void TPyldinDiskSlot::Eject() {
  Flush();
  FileName.clear();
  HostDevice.clear();
  Bytes.clear();
  Dirty = false;
}

void TPyldinDiskSlot::Flush() {
  if (!Dirty || Bytes.empty() || FileName.empty()) return;
  // Clearing Dirty makes the discarded changes stay discarded at later flushes.
  if (!PersistWrites || Locked) {
    if (Locked) Log().Write("TPyldinDiskSlot: " + FileName + " was named by a document; its changes are not written");
    Dirty = false;
    return;
  }
  std::error_code error;
  // The old file is copied first, and a failed copy throws before the original is touched; for
  // example "disk.img" is kept as "disk.BAK".
  std::filesystem::copy_file(FileName, std::filesystem::path(FileName).replace_extension(".BAK"),
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) throw EEmulatorError("Cannot keep a backup of " + FileName + ": " + error.message());
  TSafeFileStream file(FileName);
  file.Write(Bytes.data(), Bytes.size());
  file.Commit();
  // Dirty is cleared only after Commit returns, so a thrown error leaves the changes pending.
  Dirty = false;
}

bool TPyldinDiskSlot::Ready() const {
  if (!HostDevice.empty()) return access(HostDevice.c_str(), R_OK) == 0;
  return !Bytes.empty();
}

int32_t TPyldinDiskSlot::SectorsPerTrack() const {
  if (!HostDevice.empty()) return HostSectors;
  // 737280 bytes is 80 x 2 x 9 x 512, so an image of that size or smaller gets 9 sectors per track
  // and a 1474560-byte image gets 18.
  return static_cast<int64_t>(Bytes.size()) <= SmallImageBytes ? 9 : 18;
}

int64_t TPyldinDiskSlot::Offset(int32_t track, int32_t side, int32_t sector) const {
  const int32_t sectors = SectorsPerTrack();
  if (sector < 1 || sector > sectors || side < 0 || side > 1 || track < 0) return -1;
  // Sectors count from 1 and both sides of a track lie together. With 9 sectors, track 2, side 1,
  // sector 3 is ((2*2+1)*9 + 2)*512 = 24064.
  const int64_t offset = (int64_t{track} * 2 + side) * sectors * SectorBytes + int64_t{sector - 1} * SectorBytes;
  const int64_t size = HostDevice.empty() ? static_cast<int64_t>(Bytes.size()) : HostBytes;
  // The whole sector must fit, so a short image answers -1 for the sectors it lacks.
  return offset + SectorBytes <= size ? offset : -1;
}

bool TPyldinDiskSlot::HostTransfer(int64_t offset, uint8_t* buffer, bool write) {
  // The device is opened and closed for every sector.
  const int handle = open(HostDevice.c_str(), write ? O_RDWR : O_RDONLY);
  if (handle < 0) return false;
  const ssize_t done =
      write ? pwrite(handle, buffer, SectorBytes, offset) : pread(handle, buffer, SectorBytes, offset);
  close(handle);
  // The pause is capped at one second and taken whether or not the transfer worked; success needs
  // all 512 bytes moved.
  if (FloppyPause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(FloppyPause, 1000)));
  return done == SectorBytes;
}

uint8_t TPyldinDiskSlot::ReadSector(int32_t track, int32_t side, int32_t sector, uint8_t* buffer) {
  const int64_t offset = Offset(track, side, sector);
  if (offset < 0 || !Ready()) return NotReady;
  if (!HostDevice.empty()) return HostTransfer(offset, buffer, false) ? 0 : NotReady;
  std::copy_n(Bytes.begin() + offset, SectorBytes, buffer);
  return 0;
}

uint8_t TPyldinDiskSlot::WriteSector(int32_t track, int32_t side, int32_t sector, const uint8_t* buffer) {
  const int64_t offset = Offset(track, side, sector);
  if (offset < 0 || !Ready()) return NotReady;
  if (!HostDevice.empty()) {
    // The const buffer is copied because HostTransfer takes a writable pointer.
    uint8_t copy[SectorBytes];
    std::copy_n(buffer, SectorBytes, copy);
    return HostTransfer(offset, copy, true) ? 0 : NotReady;
  }
  std::copy_n(buffer, SectorBytes, Bytes.begin() + offset);
  Dirty = true;
  return 0;
}

uint8_t TPyldinDiskSlot::FormatTrack(int32_t track, int32_t side) {
  if (Offset(track, side, 1) < 0 || !Ready()) return NotReady;
  // The fill byte is F6h on host drives and images over SmallImageBytes, and E5h on smaller
  // images.
  const bool large = !HostDevice.empty() || static_cast<int64_t>(Bytes.size()) > SmallImageBytes;
  uint8_t fill[SectorBytes];
  std::fill_n(fill, SectorBytes, large ? 0xF6 : 0xE5);
  // The first failing sector ends the format; the sectors before it stay filled.
  for (int32_t sector = 1; sector <= SectorsPerTrack(); ++sector) {
    const uint8_t result = WriteSector(track, side, sector, fill);
    if (result != 0) return result;
  }
  return 0;
}
