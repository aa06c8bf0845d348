// Loads arbitrary bytes as the saved state of a Commodore 64 (text or
// binary), runs it for a frame and reads its screen: the video chip's and
// the interface adapters' values must be brought into range on loading.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/c64/commodore64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TMachineClass* machine_class = FindMachineClass("TCommodore64");
  try {
    std::unique_ptr<TMachine> built = CreateMachine(*machine_class);
    auto& machine = static_cast<TCommodore64&>(*built);
    TMemoryStream in(data, size);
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
