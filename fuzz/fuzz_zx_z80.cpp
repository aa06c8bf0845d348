// Loads arbitrary bytes as a Z80 snapshot into whichever model it names.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"
#include "fuzz/zx_fuzz_context.h"
#include "machines/spectrum/zx_z80_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TZXFuzzContext context;
  try {
    TMemoryStream in(data, size);
    if (TEmulatorZ80Importer::Accept(in)) TEmulatorZ80Importer::ImportFrom(in, context);
  } catch (const std::exception&) {
  }
  return 0;
}
