#pragma once
// The document of the Radio-86RK family's format targets: the family's
// machines built by class name without firmware (kept between inputs and
// replaced when a snapshot names another model), and a machine of our own
// that reads every format of the family, with the switches the formats ask
// of a model (byte order, RAM disk). The loading window answers Load and Run.
#include <cstdint>
#include <memory>
#include <string>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "cpu/i8080/intel8080.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "machines/shared/rk_format_machine.h"

class TRKFuzzMachine : public TComputer, public TRKFormatMachine {
 public:
  explicit TRKFuzzMachine(int32_t memory_size) {
    SetFrequency(2000000);
    Cpu = CreateDevice<TIntel8080>("Processor");
    Ram = CreateDevice<TMemory>("Memory");
    Ram->SetSize(memory_size);
    Disk = CreateDevice<TMemory>("Memory1");
    Disk->SetSize(0x10000);
    AfterConstruction();
  }
  const char* ClassName() const override { return "TRKFuzzMachine"; }

  uint32_t RKFormats() const override { return FormatRK | FormatPKI | FormatRSS | FormatMON | FormatCPUI80; }
  TRKModel RKModel() const override { return TRKModel::Specialist; }
  TIntel8080& RKProcessor() override { return *Cpu; }
  TMemory& RKMemory() override { return *Ram; }
  bool RKLittleEndian() const override { return LittleEndian; }
  TMemory* RKRamDisk() override { return UseRamDisk ? Disk : nullptr; }

  TIntel8080* Cpu;
  TMemory* Ram;
  TMemory* Disk;
  bool LittleEndian = false;
  bool UseRamDisk = false;
};

class TRKFuzzContext : public TDocumentContext {
 public:
  TMachine* Machine() override { return Current; }
  TMachine* SwitchMachine(const std::string& class_name) override {
    if (class_name != Current->ClassName()) Build(class_name);
    return Current;
  }
  void ConfirmProgramFile(TSpecialOpenFile& window) override { window.Answer = TSpecialOpenFile::TAnswer::LoadAndRun; }

  // Selects the machine of this input: one of the family's classes, or the
  // machine of our own with the given memory size and switches.
  void UseClass(const std::string& class_name) {
    if (class_name != Current->ClassName()) Build(class_name);
  }
  TRKFuzzMachine& UseOwn(int32_t memory_size, bool little_endian, bool ram_disk) {
    if (!Own || Own->Ram->Size() != memory_size) Own = std::make_unique<TRKFuzzMachine>(memory_size);
    Own->LittleEndian = little_endian;
    Own->UseRamDisk = ram_disk;
    Current = Own.get();
    return *Own;
  }

 private:
  void Build(const std::string& class_name) {
    const TMachineClass* found = FindMachineClass(class_name);
    if (!found) throw EEmulatorError("no machine class " + class_name);
    Family = CreateMachine(*found);
    Current = Family.get();
  }
  std::unique_ptr<TRKFuzzMachine> Own = std::make_unique<TRKFuzzMachine>(0x10000);
  std::unique_ptr<TMachine> Family;
  TMachine* Current = Own.get();
};

// The family's machine classes, in RKSS model order.
inline const char* const RKFuzzClasses[] = {"TRK86", "TMicrosha", "TPartner", "TApogee", "TMicro80"};
