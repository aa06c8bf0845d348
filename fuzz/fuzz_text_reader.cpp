// Parses arbitrary bytes as a text state document and reads through it.
#include <cstddef>
#include <cstdint>

#include "framework/state_reader.h"
#include "framework/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TMemoryStream in(data, size);
    TQrGroupTextReader reader(&in);
    // Fixed names inside Machine and Processor drive the parser through each kind of value, each
    // with its own default.
    reader.BeginGroup("Machine");
    reader.BeginGroup("Processor");
    uint8_t block[16];
    // The reader is given the 16-byte limit, so a Memory value of any other length in the input
    // tests its length handling.
    reader.ReadBinary("Memory", block, sizeof block);
    reader.ReadString("Name", "");
    reader.ReadInteger("LocalTacts", 0);
    reader.ReadInt64("GlobalTacts", 0);
    reader.ReadDouble("Double", 0);
    reader.ReadExtended("Extended", 0);
    reader.ReadBoolean("Flag", false);
    reader.EndGroup();
    reader.EndGroup();
  } catch (const std::exception&) {
  }
  return 0;
}
