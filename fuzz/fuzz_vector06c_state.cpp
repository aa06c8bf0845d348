// Loads arbitrary bytes as a saved Vector-06C, text or binary, then runs it:
// every value read back must have been brought into range.
#include "fuzz/vector06c_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVectorFuzzContext& context = VectorFuzzContext();
  try {
    TMemoryStream in(data, size);
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      context.Vector->LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      context.Vector->LoadState(reader);
    }
  } catch (const std::exception&) {
    return 0;
  }
  context.RunFrames(2);
  return 0;
}
