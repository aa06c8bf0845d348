// Loads arbitrary bytes as a VE0 program at 0000h and runs it for two frames.
#include "fuzz/vector06c_fuzz_context.h"
#include "machines/vector06c/vector06c_program_importer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVectorFuzzContext& context = VectorFuzzContext();
  try {
    TMemoryStream in(data, size);
    if (!TEmulatorVE0Importer::Accept(in)) return 0;
    TEmulatorVE0Importer::ImportFrom(in, context, TEmulatorVE0Importer::MaxSize, TEmulatorVE0Importer::Address);
  } catch (const std::exception&) {
    return 0;
  }
  TVectorFuzzContext::Require(context.Vector->Processor()->PC == 0 && !context.Vector->ROMActive);
  context.RunFrames(2);
  return 0;
}
