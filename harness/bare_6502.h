#pragma once
// A bare 6502 with 64 KiB of RAM for processor test programs. A run stops
// when the program counter stays at one address (a jump or branch to
// itself, how such tests report success or failure), when it reaches a
// chosen address, or when a tact limit runs out.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/machine.h"

class TMOS6502;

class TBare6502 : public TMachine {
 public:
  enum class TStop { SelfJump, Until, TactLimit };
  struct TResult {
    TStop Reason = TStop::TactLimit;
    uint16_t PC = 0;
    uint64_t Tacts = 0;  // total tacts at the stop
  };

  TBare6502();
  const char* ClassName() const override { return "TBare6502"; }

  // Copies the image to the address; an image that runs past FFFFh is refused (EEmulatorError).
  void Load(const std::vector<uint8_t>& image, uint16_t address);
  uint8_t Read(uint16_t address) { return Memory[address]; }
  void Write(uint16_t address, uint8_t value) { Memory[address] = value; }

  // Runs instruction by instruction from the current PC.
  TResult Run(std::optional<uint16_t> until, uint64_t max_tacts);

  void SaveState(TQrWriter& writer) override;  // the devices, then the RAM as "Memory"
  void LoadState(TQrReader& reader) override;

  TMOS6502* Processor;
  std::array<uint8_t, 0x10000> Memory{};
};

// "0400h", "$0400", "0x0400" or plain hexadecimal digits; none past FFFFh.
std::optional<uint16_t> ParseBareAddress(std::string_view text);
const char* BareStopText(TBare6502::TStop reason);
