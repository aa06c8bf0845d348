// Palette files come from the user: every input either loads or gives an
// error, in every reading format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/errors.h"
#include "output/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (TPaletteFormat format : {TPaletteFormat::Detect, TPaletteFormat::Raw, TPaletteFormat::Text}) {
    std::vector<TRgb> colours(size % 2 ? 16 : 256);
    try {
      ReadPalette(bytes, colours, format);
    } catch (const EEmulatorError&) {
    }
  }
  return 0;
}
