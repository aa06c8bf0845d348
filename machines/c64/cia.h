#pragma once
// The Commodore 64's complex interface adapter (MOS 6526): two 8-bit ports
// with direction registers, timers A and B (B may count A's underflows), the
// time-of-day and alarm bytes, and the interrupt mask and flags. TCIA1 reads
// the keyboard through its ports and drives IRQ; TCIA2 drives NMI and selects
// the video bank with port A.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TCIA : public TDevice {
 public:
  // Chip registers (the address AND 15).
  enum : uint8_t {
    PortA = 0, PortB = 1, DirectionA = 2, DirectionB = 3, TimerALow = 4, TimerAHigh = 5, TimerBLow = 6,
    TimerBHigh = 7, TodTenths = 8, TodSeconds = 9, TodMinutes = 10, TodHours = 11, SerialData = 12,
    InterruptControl = 13, ControlA = 14, ControlB = 15,
  };
  // Bits of the interrupt flag byte and the mask.
  static constexpr uint8_t FlagTimerA = 0x01, FlagTimerB = 0x02, FlagAlarm = 0x04, FlagRequest = 0x80;
  // The four alarm bytes follow the sixteen registers in Registers.
  static constexpr int AlarmOffset = 16;

  TCIA(TMachine* machine, std::string name);

  uint8_t Read(uint8_t reg);
  void Write(uint8_t reg, uint8_t value);
  // Counts n tacts on the timers.
  void Advance(int32_t n);

  // The chip holds its interrupt line: flag bit 7, until register 13 is read.
  bool Requesting() const { return (Registers[InterruptControl] & FlagRequest) != 0; }
  // What the port pins show with nothing attached: outputs their data, inputs 1.
  uint8_t PortOutput(int port) const {
    return static_cast<uint8_t>(~Registers[DirectionA + port] | Registers[PortA + port]);
  }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // The sixteen registers (4..7 hold the timer latches, 13 the interrupt
  // flags), then the four alarm bytes.
  std::array<uint8_t, 20> Registers{};
  uint8_t Mask = 0;
  uint16_t TimerA = 0;
  uint16_t TimerB = 0;
  bool StartA = false;
  bool StopA = false;  // one-shot: the timer stops at its underflow
  bool ChainB = false;  // timer B counts timer A's underflows
  bool StartB = false;
  bool StopB = false;
  // A flag became set while enabled: one event for an edge-triggered line
  // (NMI). Not saved.
  bool Pending = false;

 protected:
  virtual uint8_t ReadPort(int port) { return PortOutput(port); }

 private:
  void SetFlag(uint8_t flag);
  uint16_t LatchA() const { return static_cast<uint16_t>(Registers[TimerALow] | Registers[TimerAHigh] << 8); }
  uint16_t LatchB() const { return static_cast<uint16_t>(Registers[TimerBLow] | Registers[TimerBHigh] << 8); }
};
