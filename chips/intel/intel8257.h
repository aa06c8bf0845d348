#pragma once
// The 8257 DMA controller as the text-screen machines use it: the registers
// of its four channels and the mode register. It never transfers anything
// itself; the machine reads channel 2's start, count and the mode once per
// frame to find the screen.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TIntel8257 : public TDevice {
 public:
  static constexpr uint8_t ModeAutoLoad = 0x80;

  TIntel8257(TMachine* machine, std::string name);

  // register: the low four address bits. 0..7 are the channels' address
  // (even) and count (odd) registers, written low byte first through one
  // shared byte flip-flop; 8 is the mode register; the rest are ignored.
  void WriteRegister(int32_t reg, uint8_t value);

  uint16_t Start2() const { return Start[2]; }
  // Bytes to transfer: the terminal count + 1.
  uint16_t Count2() const { return Count[2]; }
  // Bit n enables channel n.
  bool ChannelEnabled(int32_t channel) const { return Mode >> (channel & 3) & 1; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  std::array<uint16_t, 4> Start{};
  std::array<uint16_t, 4> Count{};
  uint8_t Mode = 0;
  uint8_t Status = 0;
  // The next byte written to a 16-bit register is its low byte.
  bool LoadLow = true;
};
