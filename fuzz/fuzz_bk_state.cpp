// Loads arbitrary bytes as the saved state of a BK-0010 or a BK-0011M (the
// first byte chooses; text or binary), runs it for a frame and reads its
// screen: banks, screen page, palette and timer must be brought into range.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/bk/bk0010.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TMachineClass* classes[2] = {FindMachineClass("TBK0010"), FindMachineClass("TBK0011M")};
  if (size == 0) return 0;
  try {
    std::unique_ptr<TMachine> built = CreateMachine(*classes[data[0] & 1]);
    auto& machine = static_cast<TBK0010&>(*built);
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
