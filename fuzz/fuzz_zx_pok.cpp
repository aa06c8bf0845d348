// Parses arbitrary bytes as a Spectrum poke file and applies every cheat both
// ways to a 128K-sized block through paged and flat targets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "chips/memory/memory.h"
#include "machines/spectrum/zx_poke_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TZXCheat> cheats = TZXPokeFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  static TMemory memory(nullptr, "Memory");
  if (memory.Size() == 0) memory.SetSize(0x28000);
  const std::array<int32_t, 4> banks = {0x20000, 0x14000, 0x8000, 0x1C000};
  for (const TZXCheat& cheat : cheats) {
    ZXApplyCheat(cheat, memory, &banks, true);
    ZXCheatState(cheat, memory, &banks);
    ZXApplyCheat(cheat, memory, nullptr, false);
    ZXCheatState(cheat, memory, nullptr);
  }
  return 0;
}
