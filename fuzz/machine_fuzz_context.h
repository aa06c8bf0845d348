#pragma once
// What the all-machines targets share: machines of any registered class,
// built by class name without firmware, and running a few frames of one
// within the frame bound (a longer frame is a finding).
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "framework/processor_device.h"
#include "output/sound_device.h"

// The registered class of that name, or, for a damaged name, the class its
// hash picks, so every input reaches some machine.
inline const TMachineClass& FuzzMachineClass(const std::string& name) {
  if (const TMachineClass* found = FindMachineClass(name)) return *found;
  const auto& classes = MachineClasses();
  return classes[std::hash<std::string>{}(name) % classes.size()];
}

// Runs frames; a frame past the bound aborts, which libFuzzer reports.
inline void RunFuzzFrames(TMachine* machine, int frames) {
  auto* computer = dynamic_cast<TComputer*>(machine);
  if (!computer) return;
  computer->Sound()->Setup(44100, 44100 / 50);
  auto* cpu = computer->FindDevice<TProcessorDevice>();
  const int64_t bound = int64_t(TComputer::FrameBound) * computer->FrameTacts();
  TFrameDriver driver;
  driver.Bind(computer, nullptr, nullptr);
  for (int i = 0; i < frames; ++i) {
    const int64_t before = cpu ? cpu->TotalTacts() : 0;
    const int32_t ran = driver.RunOneFrame();
    const int64_t progress = cpu ? cpu->TotalTacts() - before : 0;
    if (ran < 0 || ran > bound || progress > bound + computer->FrameTacts()) {
      std::fprintf(stderr, "%s: frame of %d tacts (%lld on the clock), bound %lld\n", machine->ClassName(), ran,
                   static_cast<long long>(progress), static_cast<long long>(bound));
      std::abort();
    }
  }
}

// A document context over machines built by class name; the importers'
// switches build the class they ask for.
class TMachineFuzzContext : public TDocumentContext {
 public:
  explicit TMachineFuzzContext(const TMachineClass& first) : First(first) {}
  TMachine* Machine() override {
    if (!Current) Current = Started(First);
    return Current.get();
  }
  TMachine* SwitchMachine(const std::string& class_name) override {
    const TMachineClass* wanted = FindMachineClass(class_name);
    if (!wanted) throw EEmulatorError("no machine class " + class_name);
    if (!Current || !wanted->IsInstance(*Current)) Current = Started(*wanted);
    return Current.get();
  }
  TMachine* SwitchMachineExact(const std::string& class_name) override {
    const TMachineClass* wanted = FindMachineClass(class_name);
    if (!wanted) throw EEmulatorError("no machine class " + class_name);
    if (!Current || class_name != Current->ClassName()) Current = Started(*wanted);
    return Current.get();
  }
  // A machine whose clock says it has run for a minute. Without firmware it
  // never reaches its prompt, so an importer that first lets a fresh machine
  // finish its start-up (the Commodore 64's PRG files) would spend seconds
  // of machine time on every input instead of fuzzing the file.
  static std::unique_ptr<TMachine> Started(const TMachineClass& machine_class) {
    std::unique_ptr<TMachine> machine = CreateMachine(machine_class);
    if (auto* cpu = machine->FindDevice<TProcessorDevice>()) cpu->GlobalTacts = int64_t(machine->Frequency()) * 60;
    return machine;
  }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::LoadAndRun; }

 private:
  const TMachineClass& First;
  std::unique_ptr<TMachine> Current;
};
