// Loads arbitrary bytes as a PRG and CHR pair: the first byte says where the
// program ends and the patterns begin. Then a frame of the cartridge runs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/stream.h"
#include "fuzz/nes_fuzz_context.h"
#include "machines/nes/nes_cartridge_image.h"
#include "machines/nes/nes_prgchr_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TNESFuzzContext context;
  if (size == 0) return 0;
  const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 256);
  try {
    TMemoryStream program(data + 1, split);
    TMemoryStream patterns(data + 1 + split, size - 1 - split);
    TEmulatorPRGCHRImporter::Read(program, patterns).Insert(context.Console());
    context.RunFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
