// Opens arbitrary bytes as a BK BIN file (the first byte chooses the kind
// with the name header) and runs the machine for a frame.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"
#include "fuzz/bk_fuzz_context.h"
#include "machines/bk/bk_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TBKFuzzContext context;
  if (size == 0) return 0;
  try {
    TMemoryStream in(data + 1, size - 1);
    TEmulatorBINImporter::ImportFrom(in, context, data[0] & 1);
    context.RunFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
