#pragma once
// The document of the BK format targets: machines built by class name
// without firmware, kept between inputs and replaced when a file needs the
// other model; each input runs the machine for a frame afterwards.
#include <memory>
#include <string>

#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "machines/bk/bk0010.h"

class TBKFuzzContext : public TDocumentContext {
 public:
  explicit TBKFuzzContext(const char* first = "TBK0010") : First(first) {}
  TMachine* Machine() override {
    if (!Current) Build(First);
    return Current.get();
  }
  TMachine* SwitchMachine(const std::string& class_name) override { return SwitchMachineExact(class_name); }
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    if (!Current || class_name != Current->ClassName()) Build(class_name);
    return Current.get();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}
  void RunFrame() {
    auto& machine = static_cast<TBK0010&>(*Machine());
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
    machine.ScreenText();
  }

 private:
  void Build(const std::string& class_name) {
    const TMachineClass* found = FindMachineClass(class_name);
    if (!found) throw EEmulatorError("no machine class " + class_name);
    Current = CreateMachine(*found);
    Current->Reset();
  }
  const char* First;
  std::unique_ptr<TMachine> Current;
};
