// Opens arbitrary bytes as a MEM snapshot of the BK-0010: the input is
// padded behind "BKMM" to the format's size unless its first byte is odd,
// then the snapshot is written again by the exporter.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/bk_fuzz_context.h"
#include "machines/bk/bk_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TBKFuzzContext context;
  if (size == 0) return 0;
  std::vector<uint8_t> file;
  if (data[0] & 1) {
    file.assign(data + 1, data + size);
  } else {
    file = {'B', 'K', 'M', 'M'};
    file.insert(file.end(), data + 1, data + size);
    file.resize(TEmulatorMEMImporter::Size);
  }
  try {
    TMemoryStream in(file.data(), file.size());
    if (TEmulatorMEMImporter::Accept(in)) TEmulatorMEMImporter::ImportFrom(in, context);
    context.RunFrame();
    TMemoryStream out;
    TEmulatorMEMExporter::ExportTo(out, context);
  } catch (const std::exception&) {
  }
  return 0;
}
