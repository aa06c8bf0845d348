// Opens arbitrary bytes as an MSF file of the BK-0010 (the header word is
// put in front so the records are reached) and runs a frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/bk_fuzz_context.h"
#include "machines/bk/bk_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TBKFuzzContext context;
  std::vector<uint8_t> file = {0, 0, 1, 0};
  file.insert(file.end(), data, data + size);
  try {
    TMemoryStream in(file.data(), file.size());
    if (TEmulatorMSFImporter::Accept(in)) TEmulatorMSFImporter::ImportFrom(in, context);
    context.RunFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
