// Loads arbitrary bytes as an SP snapshot and saves the result again.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"
#include "fuzz/zx_fuzz_context.h"
#include "machines/spectrum/zx_sp_exporter.h"
#include "machines/spectrum/zx_sp_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TZXFuzzContext context;
  try {
    TMemoryStream in(data, size);
    TImporterSP::Accept(in);
    TImporterSP::ImportFrom(in, context);
    TMemoryStream out;
    TExporterSP::ExportTo(out, context);
  } catch (const std::exception&) {
  }
  return 0;
}
