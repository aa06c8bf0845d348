#pragma once
// The 8255 programmable parallel interface in mode 0 (simple input and
// output): three port latches whose directions the mode word sets. The
// machine decodes the addresses and supplies input values through
// OnPortRead, which runs before a port is read and puts the input into the
// latch; OnPortWrite tells it that an output latch changed.
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/device.h"

class TIntel8255 : public TDevice {
 public:
  // Direction bits of the mode word (set = input).
  static constexpr uint8_t InputA = 0x10;
  static constexpr uint8_t InputB = 0x02;
  static constexpr uint8_t InputCHigh = 0x08;
  static constexpr uint8_t InputCLow = 0x01;
  static constexpr uint8_t ResetControl = 0x9B;  // all ports input

  TIntel8255(TMachine* machine, std::string name);

  // Index 0..2 is port A, B or C; index 3 is the control address (read:
  // the mode word, write: WriteControl), so a machine may pass address AND 3.
  uint8_t ReadPort(int32_t index);
  void WritePort(int32_t index, uint8_t value);
  // Bit 7 set: mode set (the latches are cleared through WritePort, each as
  // its new direction allows); clear: bit set/reset of port C.
  void WriteControl(uint8_t value);

  uint8_t PortCLow() const { return C & 0x0F; }
  uint8_t PortCHigh() const { return C >> 4; }
  // Replaces the upper half of C without hooks (keyboards read through it).
  void SetPortCHigh(uint8_t nibble) { C = static_cast<uint8_t>((C & 0x0F) | (nibble & 0x0F) << 4); }

  bool IsInputA() const { return Control & InputA; }
  bool IsInputB() const { return Control & InputB; }
  bool IsInputCHigh() const { return Control & InputCHigh; }
  bool IsInputCLow() const { return Control & InputCLow; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // The port latches; hooks read and set them directly.
  uint8_t A = 0, B = 0, C = 0;
  // The mode word as machines read it back: 9Bh after reset, bit 7 cleared
  // by a mode set. Only the direction bits act. Setting it directly restores
  // the directions without hooks or latch changes (snapshots).
  uint8_t Control = ResetControl;

  // Called with the device and the port index 0..2.
  TCallback<void(TIntel8255* ppi, int32_t index)> OnPortRead;
  TCallback<void(TIntel8255* ppi, int32_t index)> OnPortWrite;
};
