#pragma once
// The bare CP/M machine for Z80 test programs: 64 KiB of RAM ("Memory"), a
// Z80 ("Processor"), BDOS functions 2 and 9 through CALL 5, and a jump to
// 0000h that ends the run.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/machine.h"
#include "harness/cpm_harness.h"

class TMemory;
class TZilog80;

class TCpmZ80 : public TMachine {
 public:
  static constexpr int32_t SliceTacts = 1 << 20;

  TCpmZ80();
  const char* ClassName() const override { return "TCpmZ80"; }
  void Reset() override;

  // Places the program at 0100h and points PC at it.
  void Load(const std::vector<uint8_t>& program);
  // Runs until the program jumps to 0000h or the processor's total tacts
  // reach the limit; returns whether the program finished.
  bool Run(uint64_t max_tacts);

  TZilog80* Processor;
  TMemory* Memory;
  std::string Console;  // what the program printed
  bool Finished = false;
  uint64_t FinishTacts = 0;  // total tacts when 0000h was reached

 private:
  static uint8_t ReadMemory(void* object, uint16_t address);
  static void WriteMemory(void* object, uint16_t address, uint8_t value);
  uint8_t* Ram;
};

// Runs a program on a fresh machine (the "z80" entry of the CP/M harness).
TCpmResult RunCpmZ80(const std::vector<uint8_t>& program, uint64_t max_tacts);
