// Opens arbitrary bytes as a BMS snapshot. The first byte picks the
// snapshot size the rest is cut or padded to (either model, or as it is),
// so the contents behind the size check are reached.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/bk_fuzz_context.h"
#include "machines/bk/bk_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TBKFuzzContext context;
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if (data[0] % 3 == 0) file.resize(TEmulatorBMSImporter::BK0010Size);
  if (data[0] % 3 == 1) file.resize(TEmulatorBMSImporter::BK0011MSize);
  try {
    TMemoryStream in(file.data(), file.size());
    if (TEmulatorBMSImporter::Accept(in)) TEmulatorBMSImporter::ImportFrom(in, context);
    context.RunFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
