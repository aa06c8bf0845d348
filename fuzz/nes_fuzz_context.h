#pragma once
// The document side for the console's fuzz targets: one console, built once
// and reused, so each input costs a cartridge load rather than a machine.
#include <memory>
#include <string>

#include "computer/computer.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine_registry.h"
#include "machines/nes/nes.h"
#include "output/sound_device.h"

class TNESFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return &Console(); }
  TMachine* SwitchMachine(const std::string& class_name) override { return SwitchMachineExact(class_name); }
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    if (class_name != "TNES") throw EEmulatorError("no machine class " + class_name);
    return &Console();
  }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

  TNES& Console() {
    if (!Current) {
      const TMachineClass* found = FindMachineClass("TNES");
      if (!found) throw EEmulatorError("no machine class TNES");
      Current = CreateMachine(*found);
      static_cast<TNES&>(*Current).Sound()->Setup(44100, 735);
    }
    return static_cast<TNES&>(*Current);
  }
  // One frame of whatever the cartridge holds.
  void RunFrame() {
    TNES& nes = Console();
    nes.RunFrame(nes.FrameTacts());
    nes.EndFrame();
  }

 private:
  std::unique_ptr<TMachine> Current;
};
