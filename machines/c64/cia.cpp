/*
 * Emulates a CIA chip: two 16-bit down-counting timers, the interrupt flags and mask, and the
 * time-of-day and alarm registers. Write decodes the control registers into the Start, Stop and
 * Chain flags; Advance reads those flags for each batch of n cycles and reloads the counters from
 * their latches on underflow. SetFlag records each event, and Pending follows the interrupt line
 * until a read of InterruptControl acknowledges it. The flags and counters go into saved state;
 * Pending does not.
 */
#include "machines/c64/cia.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

namespace {

// Bits a time-of-day register holds: tenths, seconds, minutes (BCD), hours
// (BCD with the PM flag in bit 7).
constexpr uint8_t TodMasks[4] = {0x0F, 0x7F, 0x7F, 0x9F};

}  // namespace

TCIA::TCIA(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TCIA::Reset() {
  Registers.fill(0);
  Mask = 0;
  TimerA = TimerB = 0;
  StartA = StopA = ChainB = StartB = StopB = false;
  Pending = false;
}

// The flag bit is always recorded; the request bit and Pending are set only when the mask enables
// that flag.
void TCIA::SetFlag(uint8_t flag) {
  Registers[InterruptControl] |= flag;
  if (Mask & flag) {
    Registers[InterruptControl] |= FlagRequest;
    Pending = true;
  }
}

uint8_t TCIA::Read(uint8_t reg) {
  switch (reg & 15) {
    case PortA: return ReadPort(0);
    case PortB: return ReadPort(1);
    case TimerALow: return static_cast<uint8_t>(TimerA);
    case TimerAHigh: return static_cast<uint8_t>(TimerA >> 8);
    case TimerBLow: return static_cast<uint8_t>(TimerB);
    case TimerBHigh: return static_cast<uint8_t>(TimerB >> 8);
    case InterruptControl: {
      // Reading acknowledges: the flags clear and the interrupt line drops.
      const uint8_t flags = Registers[InterruptControl];
      Registers[InterruptControl] = 0;
      Pending = false;
      return flags;
    }
    default: return Registers[reg & 15];
  }
}

void TCIA::Write(uint8_t reg, uint8_t value) {
  reg &= 15;
  switch (reg) {
    // Writing the high byte loads the counter from the latch only while the timer is stopped (for
    // timer B, neither counting the clock nor chained).
    case TimerAHigh:
      Registers[reg] = value;
      if (!StartA) TimerA = LatchA();
      break;
    case TimerBHigh:
      Registers[reg] = value;
      if (!StartB && !ChainB) TimerB = LatchB();
      break;
    case TodTenths:
    case TodSeconds:
    case TodMinutes:
    case TodHours: {
      // Control B bit 7 sends the write to the alarm instead of the clock.
      const int at = (Registers[ControlB] & 0x80) ? AlarmOffset + reg - TodTenths : reg;
      Registers[at] = value & TodMasks[reg - TodTenths];
      break;
    }
    case InterruptControl:
      // Bit 7 selects between setting and clearing the mask bits given: 0x81 enables flag 0, and
      // 0x01 disables it.
      if (value & 0x80) {
        Mask |= value & 0x7F;
        // A flag already set that is now enabled requests at once; the flag
        // bits stay for the handler to read.
        if (Registers[InterruptControl] & Mask & 0x7F) {
          Registers[InterruptControl] |= FlagRequest;
          Pending = true;
        }
      } else {
        Mask &= static_cast<uint8_t>(~value);
      }
      break;
    case ControlA:
      Registers[reg] = value & 0xEF;  // bit 4 is a strobe: load the latch now
      if (value & 0x10) TimerA = LatchA();
      // The timer counts only with bit 0 set and bit 5 clear; bit 3 makes it stop after one
      // underflow.
      StartA = (value & 0x21) == 0x01;
      StopA = (value & 0x08) != 0;
      break;
    case ControlB:
      Registers[reg] = value & 0xEF;
      if (value & 0x10) TimerB = LatchB();
      // Bits 5 and 6 choose what timer B counts: 0x01 under mask 0x61 counts cycles, 0x41 counts
      // timer A underflows, and any other combination counts nothing.
      StartB = (value & 0x61) == 0x01;
      ChainB = (value & 0x61) == 0x41;
      StopB = (value & 0x08) != 0;
      break;
    default:
      Registers[reg] = value;
      break;
  }
}

void TCIA::Advance(int32_t n) {
  bool underflow_a = false;
  if (StartA) {
    // Underflow when fewer counts remain than cycles passed: TimerA 3 with n 5 reloads the latch
    // value as is.
    if (TimerA < n) {
      TimerA = LatchA();
      underflow_a = true;
      if (StopA) {
        StartA = false;
        Registers[ControlA] &= 0xFE;
      }
      SetFlag(FlagTimerA);
    } else {
      TimerA = static_cast<uint16_t>(TimerA - n);
    }
  }
  // Chained, timer B counts at most one per call, and only when timer A underflowed in it,
  // whatever n is.
  const int32_t count_b = StartB ? n : (ChainB && underflow_a ? 1 : 0);
  if (count_b == 0) return;
  if (TimerB < count_b) {
    TimerB = LatchB();
    if (StopB) {
      StartB = ChainB = false;
      Registers[ControlB] &= 0xFE;
    }
    SetFlag(FlagTimerB);
  } else {
    TimerB = static_cast<uint16_t>(TimerB - count_b);
  }
}

void TCIA::SaveState(TQrWriter& writer) {
  writer.WriteBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  writer.WriteByte("Mask", Mask);
  writer.WriteWord("TimerA", TimerA);
  writer.WriteWord("TimerB", TimerB);
  writer.WriteBoolean("StartA", StartA);
  writer.WriteBoolean("StopA", StopA);
  writer.WriteBoolean("ChainB", ChainB);
  writer.WriteBoolean("StartB", StartB);
  writer.WriteBoolean("StopB", StopB);
}

void TCIA::LoadState(TQrReader& reader) {
  reader.ReadBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  // Only the five low mask bits are kept from a saved state.
  Mask = reader.ReadByte("Mask", Mask) & 0x1F;
  TimerA = reader.ReadWord("TimerA", TimerA);
  TimerB = reader.ReadWord("TimerB", TimerB);
  StartA = reader.ReadBoolean("StartA", StartA);
  StopA = reader.ReadBoolean("StopA", StopA);
  ChainB = reader.ReadBoolean("ChainB", ChainB);
  StartB = reader.ReadBoolean("StartB", StartB);
  StopB = reader.ReadBoolean("StopB", StopB);
  // Timer B counts either the clock or timer A's underflows, never both.
  if (StartB) ChainB = false;
  // Pending is not saved, so it starts cleared after a load even if the request bit in the
  // registers is set.
  Pending = false;
}
