#pragma once
// A bare CP/M machine around the 8080 for processor test programs: 64 KiB of
// RAM, the program at 0100h, CALL 5 answered as BDOS (functions 2 and 9) and a
// jump to 0000h ends the run. Both entries are trapped with an OUT to a port
// that only the trap code uses, checked against the trap's own address.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/machine.h"

class TCpmMemory;
class TIntel8080;

class TCpmMachine8080 final : public TMachine {
 public:
  TCpmMachine8080();
  const char* ClassName() const override { return "TCpmMachine8080"; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Resets the machine and places the program at 0100h (EEmulatorError when
  // it would overlap the BDOS entry at the top of memory).
  void Load(const std::vector<uint8_t>& program);
  // Runs until the program ends or the total tact count reaches the limit.
  void Run(uint64_t max_tacts);
  // The processor's total tacts, or the tact count at the jump to 0000h.
  uint64_t Tacts() const;

  TIntel8080* Processor;
  TCpmMemory* Memory;
  std::string Console;
  bool Finished = false;

  static constexpr uint16_t ProgramStart = 0x0100;
  static constexpr uint16_t BdosEntry = 0xFFFD;

 private:
  void PortOut(uint8_t port, uint8_t value);
  uint64_t FinishTacts = 0;
};
