// Opens arbitrary bytes as an Agat ".b" program file, answering "load and
// run", then runs the machine for a frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/agat/agat7.h"
#include "machines/agat/agat_b_importer.h"

namespace {

// Builds one TAgat7 on first use and keeps it across inputs. SwitchMachine ignores the requested
// class and returns that machine, and ConfirmProgramFile answers load-and-run so the importer
// continues without asking.
class TAgatFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override {
    if (!Current) Current = CreateMachine(*FindMachineClass("TAgat7"));
    return Current.get();
  }
  TMachine* SwitchMachine(const std::string&) override { return Machine(); }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::LoadAndRun; }

 private:
  std::unique_ptr<TMachine> Current;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static so the machine survives between inputs; exceptions from the import or the frame are
  // swallowed, so rejected bytes just end that run.
  static TAgatFuzzContext context;
  try {
    TMemoryStream in(data, size);
    TImporterAgatB::ImportFrom(in, context);
    auto& machine = static_cast<TAgat7&>(*context.Machine());
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
    machine.ScreenText();
  } catch (const std::exception&) {
  }
  return 0;
}
