// Loads arbitrary bytes as a WAVE tape recording and plays it.
#include "chips/tape/tape_files.h"
#include "fuzz/tape_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TTapeFuzzContext context;
    TImporterTapeWAV(WriteFuzzInput(data, size, ".wav")).Import(context);
    TTape& tape = context.Tape();
    tape.Play();
    for (int i = 0; i < 64; ++i) tape.LevelAt(i * 0.001L);
  } catch (const std::exception&) {
  }
  return 0;
}
