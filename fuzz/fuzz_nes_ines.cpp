// Loads arbitrary bytes as an iNES cartridge and runs a frame of it. Inputs
// that do not start with the signature get one, so the fuzzer spends its
// time on headers and sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/nes_fuzz_context.h"
#include "machines/nes/nes_ines_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TNESFuzzContext context;
  std::vector<uint8_t> file(data, data + size);
  if (file.size() < 3 || file[0] != 'N' || file[1] != 'E' || file[2] != 'S') file.insert(file.begin(), {'N', 'E', 'S'});
  try {
    TMemoryStream in(file);
    TEmulatorNESImporter::ImportFrom(in, context);
    context.RunFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
