// Loads arbitrary bytes as an RKSS snapshot (switching to the model the
// header names), then saves the machine again and reads that file back: a
// file the exporter writes must always be read by the importer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/stream.h"
#include "fuzz/rk_fuzz_context.h"
#include "machines/shared/rss_format.h"
#include "machines/shared/rss_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRKFuzzContext context;
  try {
    context.UseClass("TRK86");
    TMemoryStream in(data, size);
    TEmulatorRSSImporter::ImportFrom(in, context);
  } catch (const std::exception&) {
    return 0;
  }
  std::vector<uint8_t> saved;
  try {
    TMemoryStream out;
    TEmulatorRSSExporter::ExportTo(out, context);
    saved = out.Bytes();
  } catch (const std::exception&) {
    std::abort();  // a machine that took a snapshot can always give one
  }
  try {
    TRSSSnapshot::Read(saved);
  } catch (const std::exception&) {
    std::abort();
  }
  return 0;
}
