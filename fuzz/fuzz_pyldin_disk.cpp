// An arbitrary image in a Pyldin disk slot, then disk calls taken from the
// image's first bytes: every sector the calls name, inside or outside the
// image, must be answered without reaching past the bytes read. Writes are
// never stored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "machines/pyldin/pyldin_disk_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/varnix_fuzz_pyldin_" + std::to_string(getpid()) + ".img";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TPyldinDiskSlot slot;
  slot.PersistWrites = false;
  slot.Insert(path);
  uint8_t buffer[TPyldinDiskSlot::SectorBytes] = {};
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    const int32_t track = data[i], side = data[i + 1], sector = data[i + 2];
    switch (data[i + 3] & 3) {
      case 0: slot.ReadSector(track, side, sector, buffer); break;
      case 1: slot.WriteSector(track, side, sector, buffer); break;
      case 2: slot.FormatTrack(track, side); break;
      default: slot.HasTrack(track, side); break;
    }
  }
  slot.Eject();
  return 0;
}
