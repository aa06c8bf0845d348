// Loads arbitrary bytes as a ColecoVision cartridge and runs the console
// for a few frames: the bytes become the program, so the video chip, the
// sound chip and the ports see whatever a cartridge can do to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "computer/computer.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "cpu/z80/zilog80.h"
#include "machines/coleco/coleco_col_importer.h"
#include "machines/coleco/coleco_vision.h"
#include "output/sound_device.h"

namespace {
class TColecoFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return Current.get(); }
  TMachine* SwitchMachine(const std::string& class_name) override {
    if (!Current || class_name != Current->ClassName()) {
      const TMachineClass* found = FindMachineClass(class_name);
      if (!found) throw EEmulatorError("no machine class " + class_name);
      Current = CreateMachine(*found);
      static_cast<TComputer&>(*Current).Sound()->Setup(11025, 221);
    }
    return Current.get();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  std::unique_ptr<TMachine> Current;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TColecoFuzzContext context;
  try {
    TMemoryStream in(data, size);
    TEmulatorCOLImporter::ImportFrom(in, context);
    auto& machine = static_cast<TColecoVision&>(*context.Machine());
    // Straight to the start address of the header: without firmware the
    // BIOS area is empty.
    machine.Processor()->SetPC(static_cast<uint16_t>(machine.ReadMemory(0x800A) | machine.ReadMemory(0x800B) << 8));
    for (int frame = 0; frame < 3; ++frame) {
      machine.RunFrame(machine.FrameTacts());
      machine.EndFrame();
    }
    machine.ScreenText();
  } catch (const std::exception&) {
  }
  return 0;
}
