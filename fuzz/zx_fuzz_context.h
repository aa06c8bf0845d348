#pragma once
// The document of the Spectrum format targets: machines built by class name
// without firmware, kept between inputs and replaced when a file names
// another model.
#include <memory>
#include <string>

#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"

class TZXFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override {
    if (!Current) Build("TZXSpectrum128");
    return Current.get();
  }
  TMachine* SwitchMachine(const std::string& class_name) override { return SwitchMachineExact(class_name); }
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    if (!Current || class_name != Current->ClassName()) Build(class_name);
    return Current.get();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

 private:
  void Build(const std::string& class_name) {
    const TMachineClass* found = FindMachineClass(class_name);
    if (!found) throw EEmulatorError("no machine class " + class_name);
    Current = CreateMachine(*found);
  }
  std::unique_ptr<TMachine> Current;
};
