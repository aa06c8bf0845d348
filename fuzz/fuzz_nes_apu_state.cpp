// Loads arbitrary bytes as the saved state of the sound processor, then
// renders frames with every channel and writes each register. Periods,
// volumes and sweep settings divide and shift: they must stay in range.
#include "fuzz/nes_fuzz_context.h"
#include "machines/nes/nes_apu.h"

namespace {
void RequireInRange(const TNES_APU& apu) {
  for (const TNES_APU::TChannel& channel : apu.Channels) {
    Require(channel.StartTimer >= 0 && channel.StartTimer <= 0x7FF);
    Require(channel.Volume >= 0 && channel.Volume <= 15);
    Require(channel.SweepRate >= 0 && channel.SweepRate <= 7);
    Require(channel.RightShift >= 0 && channel.RightShift <= 7);
    Require(channel.DutyCounter >= 0 && channel.DutyCounter <= 15);
    Require(channel.TriCounter >= 0 && channel.TriCounter <= 31);
  }
  for (int32_t amplitude : apu.Amplitudes) Require(amplitude >= 0 && amplitude <= 65535);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TNES& nes = FuzzConsole();
  TNES_APU& apu = *nes.APU();
  if (!LoadFuzzState(apu, data, size)) return 0;
  RequireInRange(apu);
  RunFuzzFrame(nes);
  RequireInRange(apu);
  for (uint16_t address = 0x4000; address <= 0x4017; ++address) {
    apu.WriteRegister(address, static_cast<uint8_t>(address * 11));
    apu.ReadRegister(address);
  }
  RunFuzzFrame(nes);
  RequireInRange(apu);
  return 0;
}
