// Loads arbitrary bytes as the saved state of an 8257, then writes its registers.
#include "fuzz/intel_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TIntel8257& dma = *machine.Dma;
  if (!LoadFuzzState(dma, data, size)) return 0;
  for (int32_t reg = 0; reg < 16; ++reg) dma.WriteRegister(reg, static_cast<uint8_t>(reg * 37));
  dma.WriteRegister(8, 0x80);
  Require(dma.LoadLow);
  dma.WriteRegister(5, 0xFF);
  dma.WriteRegister(5, 0xFF);
  Require(dma.Count2() >= 1 && dma.Count2() <= 0x4000);
  return 0;
}
