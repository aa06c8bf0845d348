#pragma once
// A machine of our own that reads every format of the Radio-86RK family,
// with switches for what the formats ask of a model (byte order, RAM disk,
// memory size), and a document context around it that answers the loading
// window as told.
#include <cstdint>
#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "cpu/i8080/intel8080.h"
#include "framework/file_formats.h"
#include "machines/shared/rk_format_machine.h"

class TRKFormatTestMachine : public TComputer, public TRKFormatMachine {
 public:
  explicit TRKFormatTestMachine(int32_t memory_size = 0x10000) {
    SetFrequency(2000000);
    Cpu = CreateDevice<TIntel8080>("Processor");
    Ram = CreateDevice<TMemory>("Memory");
    Ram->SetSize(memory_size);
    Disk = CreateDevice<TMemory>("Memory1");
    Disk->SetSize(0x10000);
    AfterConstruction();
  }
  const char* ClassName() const override { return "TRKFormatTestMachine"; }

  uint32_t RKFormats() const override { return Formats; }
  TRKModel RKModel() const override { return TRKModel::Specialist; }
  TIntel8080& RKProcessor() override { return *Cpu; }
  TMemory& RKMemory() override { return *Ram; }
  bool RKLittleEndian() const override { return LittleEndian; }
  TMemory* RKRamDisk() override { return UseRamDisk ? Disk : nullptr; }
  void RKSelectRam() override { ++RamSelected; }

  TIntel8080* Cpu;
  TMemory* Ram;
  TMemory* Disk;
  uint32_t Formats = FormatRK | FormatPKI | FormatRSS | FormatMON | FormatCPUI80;
  bool LittleEndian = false;
  bool UseRamDisk = false;
  int RamSelected = 0;
};

class TRKFormatTestContext : public TDocumentContext {
 public:
  explicit TRKFormatTestContext(TMachine& machine) : Current(&machine) {}
  TMachine* Machine() override { return Current; }
  TMachine* SwitchMachine(const std::string&) override { return Current; }
  void ConfirmProgramFile(TSpecialOpenFile& window) override {
    Windows.push_back(window.Items());
    window.Answer = Answer;
  }
  // The values of a labelled line of the last window.
  std::vector<std::string> Row(const std::string& label) const {
    if (Windows.empty()) return {};
    for (const auto& line : Windows.back())
      if (line.Label == label) return line.Values;
    return {};
  }

  TMachine* Current;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::LoadAndRun;
  std::vector<std::vector<TSpecialOpenFile::TLine>> Windows;
};
