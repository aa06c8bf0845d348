// Opens arbitrary bytes as a Commodore 64 PRG file, answering "load and
// run", then runs the machine for a frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cpu/mos6502/mos6510.h"
#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/c64/c64_prg_importer.h"
#include "machines/c64/commodore64.h"

namespace {

// One machine without firmware, kept between inputs. Its clock is set past
// the start-up, so the importer does not wait for a prompt that never comes.
class TC64FuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override {
    if (!Current) {
      Current = CreateMachine(*FindMachineClass("TCommodore64"));
      static_cast<TCommodore64&>(*Current).Processor()->GlobalTacts = int64_t{TCommodore64::Clock} * 3600;
    }
    return Current.get();
  }
  TMachine* SwitchMachine(const std::string&) override { return Machine(); }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::LoadAndRun; }

 private:
  std::unique_ptr<TMachine> Current;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TC64FuzzContext context;
  try {
    TMemoryStream in(data, size);
    TEmulatorC64PRGImporter::ImportFrom(in, context);
    auto& machine = static_cast<TCommodore64&>(*context.Machine());
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  } catch (const std::exception&) {
  }
  return 0;
}
