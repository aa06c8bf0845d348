// Loads arbitrary bytes as an RK tape image and as a PKI program. The first
// byte picks the machine: one of the family's models, or a machine of our
// own with little-endian headers, a RAM-disk page (Orion records) or a small
// memory block; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"
#include "fuzz/rk_fuzz_context.h"
#include "machines/shared/rk_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRKFuzzContext context;
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  try {
    if (pick < 5) {
      context.UseClass(RKFuzzClasses[pick]);
    } else {
      const int32_t memory = (pick & 0x10) ? 0x1000 : 0x10000;
      context.UseOwn(memory, (pick & 1) != 0, (pick & 2) != 0);
    }
  } catch (const std::exception&) {
    return 0;
  }
  for (int format = 0; format < 2; ++format) {
    try {
      TMemoryStream in(data + 1, size - 1);
      if (format == 0)
        TEmulatorRKImporter::ImportFrom(in, "/tmp/FUZZ.RK", context);
      else
        TEmulatorPKIImporter::ImportFrom(in, context);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
