// Loads arbitrary bytes as an SNA snapshot and saves the result again.
// Short inputs are padded to one of the sizes that matter, so the fuzzer
// reaches both layouts without huge inputs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/zx_fuzz_context.h"
#include "machines/spectrum/zx_sna_exporter.h"
#include "machines/spectrum/zx_sna_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TZXFuzzContext context;
  std::vector<uint8_t> file(data, data + size);
  if (size > 0 && size < 49179) {
    static const size_t sizes[] = {49179, 49180, 49183, 65536, 131103, 147487, 147488, 49178};
    file.resize(sizes[data[0] & 7], data[size - 1]);
  }
  try {
    TMemoryStream in(file);
    TEmulatorSNAImporter::ImportFrom(in, context);
    TMemoryStream out;
    TEmulatorSNAExporter::ExportTo(out, context);
  } catch (const std::exception&) {
  }
  return 0;
}
