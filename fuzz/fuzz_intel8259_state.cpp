// Loads arbitrary bytes as the saved state of an 8259, then requests and
// serves interrupts.
#include "fuzz/intel_fuzz_context.h"

namespace {
constexpr uint16_t NoCall = 1;  // no vector is odd
uint16_t Called = NoCall;
struct TCatcher {
  void Call(uint16_t address) { Called = address; }
} Catcher;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TIntelFuzzMachine& machine = FuzzMachine();
  TIntel8259& pic = *machine.Pic;
  pic.OnCallAddress.Bind<&TCatcher::Call>(&Catcher);
  if (!LoadFuzzState(pic, data, size)) return 0;
  Require(pic.State() >= 0 && pic.State() <= 3);
  for (int32_t level = 0; level < 8; ++level) pic.Request(level);
  Called = NoCall;
  pic.Service(true);
  Require(Called == NoCall || (Called == pic.Vector() && (pic.ISR & 1)));
  pic.ReadStatus();
  pic.ReadData();
  for (uint8_t value : {uint8_t(0x11), uint8_t(0xDF), uint8_t(0x00), uint8_t(0x01)}) pic.WriteData(value);
  pic.WriteCommand(0x0B);
  pic.Service(true);
  Require(pic.State() >= 0 && pic.State() <= 3);
  return 0;
}
