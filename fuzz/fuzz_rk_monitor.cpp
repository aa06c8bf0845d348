// Loads arbitrary bytes as the Specialist MX's monitor images and CPU/I80
// programs on a machine of our own. A MON input is a file name (up to the
// first zero byte) and the image; a CPU/I80 input is the text of the ".cpu"
// description (up to the first zero byte) and the ".i80" program, written
// into a folder that also holds a monitor image the description may name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/stream.h"
#include "fuzz/rk_fuzz_context.h"
#include "machines/shared/mon_importer.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/varnix-fuzz-rk-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    std::string path = std::string(made) + "/";
    std::ofstream(path + "MONC800.MON", std::ios::binary) << std::string(64, '\x76');
    return path;
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRKFuzzContext context;
  if (size < 2) return 0;
  const bool cpu_i80 = data[0] & 1;
  context.UseOwn((data[0] & 2) ? 0x10000 : 0x2000, false, false);
  const uint8_t* rest = data + 1;
  size_t head = 0;
  while (head < size - 1 && rest[head] != 0) ++head;
  const std::string text(reinterpret_cast<const char*>(rest), head);
  const uint8_t* body = rest + head + (head < size - 1 ? 1 : 0);
  const size_t body_size = size - 1 - static_cast<size_t>(body - rest);
  try {
    if (!cpu_i80) {
      TMemoryStream in(body, body_size);
      TEmulatorMONImporter::ImportFrom(in, Folder() + text.substr(0, 64), context);
    } else {
      const std::string program = Folder() + "PROG.I80";
      Write(Folder() + "PROG.CPU", rest, head);
      Write(program, body, body_size);
      TFileStream in(program, TFileStream::TMode::Read);
      TEmulatorCPUI80Importer::ImportFrom(in, program, context);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
