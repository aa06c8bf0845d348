// Loads arbitrary bytes as the saved state of an 8255, then drives its ports.
#include "fuzz/intel_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TIntel8255& ppi = *machine.Ppi;
  if (!LoadFuzzState(ppi, data, size)) return 0;
  const uint8_t control = ppi.Control;
  for (int32_t i = 0; i < 4; ++i) ppi.ReadPort(i);
  for (uint8_t value : {uint8_t(0x55), uint8_t(0xAA)}) {
    for (int32_t i = 0; i < 3; ++i) ppi.WritePort(i, value);
    for (uint8_t command = 0; command < 16; ++command) ppi.WriteControl(command);
    Require(ppi.Control == control);  // bit set/reset never changes the mode
  }
  ppi.WriteControl(0x80);
  Require(ppi.A == 0 && ppi.B == 0 && ppi.C == 0);
  return 0;
}
