// Loads arbitrary bytes as the saved state of an Agat (text or binary), runs
// it for a frame and reads its screen: segments, the screen's mode and page,
// the controller's head position and the drives' geometry must be brought
// into range on loading.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/agat/agat7.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TMachineClass* machine_class = FindMachineClass("TAgat7");
  try {
    std::unique_ptr<TMachine> built = CreateMachine(*machine_class);
    auto& machine = static_cast<TAgat7&>(*built);
    TMemoryStream in(data, size);
    if (HasBinaryStateHeader(in)) {
      TQrGroupBinaryReader reader(&in);
      machine.LoadState(reader);
    } else {
      TQrGroupTextReader reader(&in);
      machine.LoadState(reader);
    }
    // The controller's registers, with the disk turning.
    for (uint16_t n = 0xC0B0; n <= 0xC0BF; ++n) machine.BusRead(n);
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
