#pragma once
// A cartridge as read from a file, checked whole before anything of the
// running console changes; then inserted in place of the old one.
#include <cstdint>
#include <string>
#include <vector>

#include "machines/nes/nes_cartridge.h"

class TDocumentContext;
class TNES;

struct TNESCartridgeImage {
  std::vector<uint8_t> PRG;
  std::vector<uint8_t> CHR;  // empty: the cartridge brings pattern RAM
  bool BatteryRAM = false;
  int32_t MirrorMode = MirrorHorizontal;
  int32_t Mapper = 0;

  // Resets the console, empties the slot, inserts this cartridge with its
  // mapper's start state and starts the processor from its reset vector.
  void Insert(TNES& machine) const;
};

// The current machine as a console, or null.
TNES* CurrentNES(TDocumentContext& context);
// Throws EEmulatorError with the translated message and details.
[[noreturn]] void NESFormatError(const std::string& identifier, const std::string& details = {});
