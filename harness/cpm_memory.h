#pragma once
// The 64 KiB of RAM of the bare CP/M test machine, saved whole with the state.
#include <cstdint>
#include <string>

#include "framework/device.h"

class TCpmMemory : public TDevice {
 public:
  TCpmMemory(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  uint8_t ReadByte(uint16_t address) { return Bytes[address]; }
  void WriteByte(uint16_t address, uint8_t value) { Bytes[address] = value; }

  uint8_t Bytes[0x10000] = {};
};
