// Loads arbitrary bytes as the saved state of one of the Radio-86RK family's
// machines (the first byte picks it; text or binary), runs it for a frame
// and reads its screen: every value the state brings must be brought into
// range on loading.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "computer/computer.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "fuzz/rk_fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const TMachineClass* classes[5] = {};
  const size_t pick = data[0] % 5;
  if (!classes[pick]) classes[pick] = FindMachineClass(RKFuzzClasses[pick]);
  try {
    std::unique_ptr<TMachine> built = CreateMachine(*classes[pick]);
    auto& machine = static_cast<TComputer&>(*built);
    TMemoryStream in(data + 1, size - 1);
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
    machine.ScreenText();
    TMemoryStream out;
    TQrBinaryWriter writer(&out);
    machine.SaveState(writer);
  } catch (const std::exception&) {
  }
  return 0;
}
