#pragma once
// What the all-machines targets share: machines of any registered class,
// built by class name without firmware, and running a few frames of one
// within the frame bound (a longer frame is a finding).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/machine_environment.h"
#include "framework/machine_registry.h"
#include "framework/processor_device.h"
#include "output/sound_device.h"

// FNV-1a of a name folded to a byte: a value that does not depend on the
// order of any registry.
inline uint8_t FuzzNameByte(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  return static_cast<uint8_t>(hash ^ (hash >> 8) ^ (hash >> 16) ^ (hash >> 24));
}

// The registered class of that name, or, for a damaged name, the class its
// hash picks, so every input reaches some machine.
inline const TMachineClass& FuzzMachineClass(const std::string& name) {
  if (const TMachineClass* found = FindMachineClass(name)) return *found;
  const auto& classes = MachineClasses();
  return classes[std::hash<std::string>{}(name) % classes.size()];
}

// The class an input's byte picks: each class has a byte of its own, from a
// hash of its name (so seeds keep their machine as classes are registered);
// a byte no class owns picks one by its value.
inline const TMachineClass& FuzzMachineClassOf(uint8_t byte) {
  static const std::vector<const TMachineClass*> table = [] {
    const auto& classes = MachineClasses();
    std::vector<const TMachineClass*> names;
    for (const TMachineClass& c : classes) names.push_back(&c);
    std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return a->Name < b->Name; });
    std::vector<const TMachineClass*> t(256, nullptr);
    for (const TMachineClass* c : names) {
      uint8_t b = FuzzNameByte(c->Name);
      while (t[b]) ++b;
      t[b] = c;
    }
    for (int b = 0; b < 256; ++b)
      if (!t[b]) t[b] = &classes[b % classes.size()];
    return t;
  }();
  return *table[byte];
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

  // The program's environment answers with the open document's machine
  // (formats recognised only while their machine runs ask it).
  class TEnvironment : public TMachineEnvironment {
   public:
    explicit TEnvironment(TMachineFuzzContext& context) : Context(context) { SetMachineEnvironment(this); }
    ~TEnvironment() override { SetMachineEnvironment(nullptr); }
    TMachine* CurrentMachine() override { return Context.Machine(); }

   private:
    TMachineFuzzContext& Context;
  };

 private:
  const TMachineClass& First;
  std::unique_ptr<TMachine> Current;
};
