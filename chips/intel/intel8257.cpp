/*
 * Stores the DMA controller's channel and mode registers as the program writes them. WriteRegister
 * splits each 16-bit value into two byte writes, steered by the single LoadLow flip-flop that all
 * channels share, so the order of writes across channels matters. Reset, SaveState and LoadState
 * cover the same fields.
 */
#include "chips/intel/intel8257.h"

#include <string>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TIntel8257::TIntel8257(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TIntel8257::WriteRegister(int32_t reg, uint8_t value) {
  reg &= 0x0F;
  if (reg == 8) {
    Mode = value;
    // Only a mode byte of exactly 80h also sets the flip-flop back to the low byte.
    if (value == ModeAutoLoad) LoadLow = true;
    return;
  }
  if (reg > 8) return;
  const size_t channel = static_cast<size_t>(reg >> 1);
  if (reg & 1) {
    // Example: low byte 7Fh, then high byte 47h, gives (477Fh AND 3FFFh) + 1 = 0780h, which is
    // 1920 bytes.
    uint16_t& count = Count[channel];
    // The two mode bits of the chip's count register are dropped; the count
    // register holds the terminal count, one less than the bytes moved.
    if (LoadLow)
      count = static_cast<uint16_t>((count & 0xFF00) | value);
    else
      count = static_cast<uint16_t>(((value << 8 | (count & 0xFF)) & 0x3FFF) + 1);
  } else {
    uint16_t& start = Start[channel];
    start = LoadLow ? static_cast<uint16_t>((start & 0xFF00) | value) : static_cast<uint16_t>((start & 0xFF) | value << 8);
  }
  // Toggles after every channel register byte, whichever channel or register received it.
  LoadLow = !LoadLow;
}

void TIntel8257::Reset() {
  TDevice::Reset();
  Start.fill(0);
  Count.fill(0);
  Mode = 0;
  Status = 0;
  LoadLow = true;
}

void TIntel8257::SaveState(TQrWriter& writer) {
  for (size_t i = 0; i < 4; ++i) {
    writer.WriteWord("Start" + std::to_string(i), Start[i]);
    writer.WriteWord("Count" + std::to_string(i), Count[i]);
  }
  writer.WriteByte("Mode", Mode);
  writer.WriteByte("Status", Status);
  writer.WriteBoolean("LoadLow", LoadLow);
}

void TIntel8257::LoadState(TQrReader& reader) {
  for (size_t i = 0; i < 4; ++i) {
    Start[i] = reader.ReadWord("Start" + std::to_string(i), Start[i]);
    Count[i] = reader.ReadWord("Count" + std::to_string(i), Count[i]);
  }
  Mode = reader.ReadByte("Mode", Mode);
  Status = reader.ReadByte("Status", Status);
  LoadLow = reader.ReadBoolean("LoadLow", LoadLow);
}
