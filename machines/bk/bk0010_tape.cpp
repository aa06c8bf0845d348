// Program files read in place of the monitor's tape read (the tape trap).
#include <algorithm>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/stream.h"
#include "machines/bk/bk0010.h"

namespace {

// A name the emulated program asked for is one file of the folder, never a path.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

}  // namespace

bool TBK0010::LoadFromTapeFolder(const std::string& name) {
  if (TapeFolder.empty() || !IsPlainFileName(name)) return false;
  const std::string folder = IncludeTrailingSeparator(TapeFolder);
  // BASIC pads the name before its extension ("AB    .COD"): the file on
  // the host is looked for with and without the padding.
  std::string compact = name;
  if (const size_t dot = compact.rfind('.'); dot != std::string::npos) {
    size_t start = dot;
    while (start > 0 && compact[start - 1] == ' ') --start;
    compact.erase(start, dot - start);
  }
  for (const std::string& candidate : {name, compact, name + ".bin", compact + ".bin"}) {
    const std::string path = FindPathNoCase(folder + candidate);
    if (path.empty() || !FileExists(path)) continue;
    LoadTapeFile(path, false);
    return true;
  }
  return false;
}

// The monitor's tape block at R1: +1 the result byte, +2 the address to
// load at (0: the file's own), +026 and +030 the address and length of
// what was read.
void TBK0010::LoadTapeFile(const std::string& file_name, bool has_name_header) {
  std::vector<uint8_t> file;
  try {
    file = ReadWholeFile(file_name);
  } catch (const std::exception& error) {
    throw EEmulatorError(error.what());
  }
  const size_t header = has_name_header ? 20 : 4;
  if (file.size() < header) throw EEmulatorError("The file is too short for a program file: " + file_name);
  const uint16_t block = Cpu->R[1];
  auto word_at = [this](uint16_t address) {
    return static_cast<uint16_t>(Bytes[address] | Bytes[static_cast<uint16_t>(address + 1)] << 8);
  };
  auto set_word = [this](uint16_t address, uint16_t value) {
    Bytes[address] = static_cast<uint8_t>(value);
    Bytes[static_cast<uint16_t>(address + 1)] = static_cast<uint8_t>(value >> 8);
  };
  const uint16_t file_address = static_cast<uint16_t>(file[0] | file[1] << 8);
  const uint16_t file_length = static_cast<uint16_t>(file[2] | file[3] << 8);
  uint16_t address = word_at(static_cast<uint16_t>(block + 2));
  if (address == 0) address = file_address;
  // Only RAM takes a program: an address in the ROM loads nothing.
  if (address >= 0100000) return;
  int32_t length = std::min<int32_t>(file_length, static_cast<int32_t>(file.size() - header));
  length = std::min<int32_t>(length, 0100000 - address);
  set_word(0264, address);
  set_word(0266, static_cast<uint16_t>(length));
  set_word(static_cast<uint16_t>(block + 026), address);
  set_word(static_cast<uint16_t>(block + 030), static_cast<uint16_t>(length));
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(header), length, Bytes + address);
  Bytes[static_cast<uint16_t>(block + 1)] = 0;
}
