// Loads arbitrary bytes as a saved console (text or binary document body):
// the cartridge with its page tables and mapper registers, the picture and
// sound processors. Then two frames run and the state is saved again.
#include <cstddef>
#include <cstdint>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "fuzz/nes_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TNESFuzzContext context;
    TNES& nes = context.Console();
    TMemoryStream in(data, size);
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      nes.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      nes.LoadState(reader);
    }
    context.RunFrame();
    context.RunFrame();
    TMemoryStream out;
    TQrBinaryWriter writer(&out);
    nes.SaveState(writer);
  } catch (const std::exception&) {
  }
  return 0;
}
