// Loads arbitrary bytes as a settings file and writes the tree back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/common_settings.h"
#include "framework/settings_tree.h"
#include "framework/stream.h"

namespace {
// A filer built with an empty name and false, so Load and Save here work only through the memory
// streams handed to them.
class TMemoryFiler : public TQrBinaryGroupFiler {
 public:
  TMemoryFiler() : TQrBinaryGroupFiler("", false) {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes;
  // An odd first byte puts the binary state header in front, so inputs reach both forms; that
  // first byte is always dropped, and an empty input gives empty bytes.
  if (size > 0 && data[0] & 1) bytes.assign(BinaryStateHeader.begin(), BinaryStateHeader.end());
  bytes.insert(bytes.end(), data + (size > 0 ? 1 : 0), data + size);
  TMemoryFiler filer;
  TMemoryStream in(bytes);
  try {
    filer.Load(in);
  } catch (const std::exception&) {
  }
  // Runs even when Load threw, so reading settings and saving cover whatever tree Load left.
  filer.Reader().Reset();
  TCommonSettings settings;
  settings.Load(filer.Reader());
  TMemoryStream out;
  filer.Save(out);
  return 0;
}
