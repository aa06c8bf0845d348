// Loads arbitrary bytes as a VEC program at 0100h and runs it for two frames.
#include "fuzz/vector06c_fuzz_context.h"
#include "machines/vector06c/vector06c_program_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVectorFuzzContext& context = VectorFuzzContext();
  try {
    TMemoryStream in(data, size);
    if (!TEmulatorVECImporter::Accept(in)) return 0;
    TEmulatorVECImporter::ImportFrom(in, context, TEmulatorVECImporter::MaxSize, TEmulatorVECImporter::Address);
  } catch (const std::exception&) {
    return 0;
  }
  TVectorFuzzContext::Require(context.Vector->Processor()->PC == 0x0100);
  context.RunFrames(2);
  return 0;
}
