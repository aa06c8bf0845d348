// Loads arbitrary bytes as the saved state of a Pyldin-601 (text or binary),
// runs it for a frame and reads its screen: the page, the register copy and
// the counters must be brought into range on loading. Disk writes are never
// stored.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/pyldin/pyldin601.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TMachineClass* machine_class = FindMachineClass("TPyldin601");
  try {
    std::unique_ptr<TMachine> built = CreateMachine(*machine_class);
    auto& machine = static_cast<TPyldin601&>(*built);
    machine.DiskSlot(0).PersistWrites = machine.DiskSlot(1).PersistWrites = false;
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
    machine.DrawPicture();
    machine.ScreenText();
    TMemoryStream out;
    TQrBinaryWriter writer(&out);
    machine.SaveState(writer);
  } catch (const std::exception&) {
  }
  return 0;
}
