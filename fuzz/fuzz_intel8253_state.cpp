// Loads arbitrary bytes as the saved state of a sound timer (the plain
// timer's state with its buffers), then runs it through frames with reads
// and writes of every counter.
#include "fuzz/intel_fuzz_context.h"

namespace {
void CheckRanges(const TIntel8253& pit) {
  for (int32_t n = 0; n < 3; ++n) {
    const TIntel8253::TCounter& c = pit.Channel(n);
    Require(c.Mode <= 7);
    Require(c.SetMode >= 0 && c.SetMode <= 3);
    Require(c.GetMode >= 0 && c.GetMode <= 5);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TSoundIntel8253& pit = *machine.Pit;
  if (!LoadFuzzState(pit, data, size)) return 0;
  CheckRanges(pit);
  for (int32_t frame = 0; frame < 3; ++frame) {
    for (int32_t tacts = 0; tacts < 40000; tacts += 9973) {
      pit.SoundAdvanceTo(tacts, 2000000);
      for (int32_t n = 0; n < 3; ++n) pit.ReadCounter(n);
      pit.AdvanceTo(tacts + 10, 2000000);
    }
    pit.WriteCounter(frame, 0x01);
    pit.WriteControl(static_cast<uint8_t>(frame << 6));
    pit.SoundFinishFrame(1, 50);
    CheckRanges(pit);
  }
  return 0;
}
