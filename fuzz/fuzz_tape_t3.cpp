// Loads arbitrary bytes as a T3 tape file, plays and records on it.
#include "chips/tape/tape_files.h"
#include "fuzz/tape_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TTapeFuzzContext context;
    TImporterT3(WriteFuzzInput(data, size, ".t3")).Import(context);
    TTape& tape = context.Tape();
    tape.Play();
    for (int i = 0; i < 64; ++i) tape.LevelAt(i * 0.001L);
    tape.Stop();
    tape.StartRecording();
    for (int i = 0; i < 64; ++i) tape.Record(size > 0 && (data[size_t(i) % size] & 1), 1 + i * 0.0007L);
  } catch (const std::exception&) {
  }
  return 0;
}
