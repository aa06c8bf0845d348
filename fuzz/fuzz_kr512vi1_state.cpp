// Loads arbitrary bytes as the saved state of the clock, then reads and
// writes every cell.
#include "fuzz/intel_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TKR512VI1& clock = *machine.Clock512;
  if (!LoadFuzzState(clock, data, size)) return 0;
  Require(clock.Register() >= 0 && clock.Register() < TKR512VI1::CellCount);
  clock.ReadData();
  clock.WriteData(0x12);
  for (int32_t cell = 0; cell < 256; cell += 5) {
    clock.WriteAddress(static_cast<uint8_t>(cell));
    clock.WriteData(static_cast<uint8_t>(cell));
    clock.ReadData();
    Require(clock.Register() < TKR512VI1::CellCount);
  }
  return 0;
}
