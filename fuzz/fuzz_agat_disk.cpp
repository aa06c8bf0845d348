// Reads arbitrary bytes as an Agat disk image file: the stream is built,
// a few bytes pass the head, and the file is written back in memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machines/agat/agat_floppy_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Images are 840 KiB; short inputs are stretched so the builder runs on most.
  std::vector<uint8_t> file(data, data + size);
  if (!file.empty() && file.size() < TAgatFloppyImage::SectorDataBytes) {
    const size_t pattern = file.size();
    const bool header = size > 0 && (data[0] & 1);
    file.resize(TAgatFloppyImage::SectorDataBytes + (header ? TAgatFloppyImage::HeaderBytes : 0) + data[0] % 7);
    for (size_t i = pattern; i < file.size(); ++i) file[i] = file[i % pattern];
  }
  TAgatFloppyImage image;
  if (image.Build(file)) {
    const std::vector<uint8_t> back = image.FileBytes();
    if (back != file) __builtin_trap();
  }
  return 0;
}
