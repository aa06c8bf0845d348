#include "chips/intel/intel8253.h"

#include <algorithm>
#include <string>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

namespace {
int64_t FromBcd(uint16_t value) {
  return (value >> 12 & 15) * 1000 + (value >> 8 & 15) * 100 + (value >> 4 & 15) * 10 + (value & 15);
}

uint16_t ToBcd(int64_t value) {
  value %= 10000;
  if (value < 0) value += 10000;
  return static_cast<uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 | value % 10);
}

// The write and read sequences of a count read/load field 1..3.
enum : int32_t { LowOnly = 0, HighOnly = 1, LowThenHigh = 2, HighNext = 3, LatchedLow = 4, LatchedHigh = 5 };
}  // namespace

TIntel8253::TIntel8253(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TIntel8253::WriteCounter(int32_t n, uint8_t value) {
  if (n < 0 || n > 2) return;
  TCounter& c = Counters[static_cast<size_t>(n)];
  switch (c.SetMode) {
    case LowOnly:  // a one-byte count has the other byte 0
      c.StartCounter = value;
      break;
    case HighOnly:
      c.StartCounter = static_cast<uint16_t>(value << 8);
      break;
    case LowThenHigh:
      c.StartCounter = static_cast<uint16_t>((c.StartCounter & 0xFF00) | value);
      c.SetMode = HighNext;
      return;
    default:
      c.StartCounter = static_cast<uint16_t>((c.StartCounter & 0x00FF) | value << 8);
      c.SetMode = LowThenHigh;
      break;
  }
  // The count is complete. The one-shot and strobe modes start from it at
  // once (mode 0 with its output low until it runs out); the periodic modes
  // take it over at their next reload.
  c.Counting = true;
  switch (c.Mode) {
    case 0:
      c.OutValue = false;
      [[fallthrough]];
    case 1:
    case 4:
    case 5:
      c.Counter = c.StartCounter;
      break;
    default:
      break;
  }
}

uint8_t TIntel8253::ReadCounter(int32_t n) {
  if (n < 0 || n > 2) return 0;
  TCounter& c = Counters[static_cast<size_t>(n)];
  // The format of the count as programmed (the write sequence's own).
  const int32_t format = std::min(c.SetMode, int32_t(LowThenHigh));
  switch (c.GetMode) {
    case LowOnly:
      return static_cast<uint8_t>(c.Counter);
    case HighOnly:
      return static_cast<uint8_t>(c.Counter >> 8);
    case LowThenHigh:
      c.GetMode = HighNext;
      return static_cast<uint8_t>(c.Counter);
    case HighNext:
      c.GetMode = LowThenHigh;
      return static_cast<uint8_t>(c.Counter >> 8);
    case LatchedLow:
      c.GetMode = format == LowOnly ? LowOnly : LatchedHigh;
      return static_cast<uint8_t>(c.BufferedCounter);
    default:
      c.GetMode = format == HighOnly ? HighOnly : LowThenHigh;
      return static_cast<uint8_t>(c.BufferedCounter >> 8);
  }
}

// The latch command only holds the count for the next reads; the counter
// runs on with its mode, output and write sequence. A second latch before
// the held count was read is ignored, as on the chip.
void TIntel8253::Latch(TCounter& c) {
  if (c.GetMode == LatchedLow || c.GetMode == LatchedHigh) return;
  c.BufferedCounter = c.Counter;
  c.GetMode = c.SetMode == HighOnly ? LatchedHigh : LatchedLow;
}

void TIntel8253::WriteControl(uint8_t value) {
  const int32_t select = value >> 6;
  if (select < 3) {
    TCounter& c = Counters[static_cast<size_t>(select)];
    const int32_t access = (value >> 4) & 3;
    if (access == 0) {
      Latch(c);
    } else {
      c.BCD = value & 1;
      c.Mode = (value >> 1) & 7;
      c.SetMode = c.GetMode = access - 1;
      c.OutValue = c.Mode != 0;
      c.Counting = false;
    }
  }
  NotifyOutputs();
}

void TIntel8253::Advance(TCounter& c, int64_t clocks) {
  if (!c.Counting || clocks <= 0) return;
  int64_t count = c.BCD ? FromBcd(c.Counter) : c.Counter;
  const int64_t start = c.BCD ? FromBcd(c.StartCounter) : c.StartCounter;
  count -= clocks;
  switch (c.Mode) {
    case 0:
    case 1:
      if (count > 0) {
        c.OutValue = false;
      } else {
        count = 0;
        c.OutValue = true;
        c.Counting = false;
      }
      break;
    case 2:
    case 6:
      if (count > 0) {
        c.OutValue = true;
      } else {
        count = start;  // a start of 0 stays 0
        c.OutValue = false;
      }
      break;
    case 3:
    case 7:
      if (count < 0) count = start;
      c.OutValue = count > start / 2;  // high for the first half of the period
      break;
    default:
      if (count > 0) {
        c.OutValue = true;
      } else {
        count = 0;
        c.OutValue = false;
        c.Counting = false;
      }
      break;
  }
  c.Counter = c.BCD ? ToBcd(count) : static_cast<uint16_t>(count);
}

int64_t TIntel8253::ClockAt(int64_t time, int64_t time_base) const {
  if (time_base <= 0 || time <= 0 || InputFrequency <= 0) return 0;
  return MulDiv(time, InputFrequency, time_base);
}

bool TIntel8253::AdvanceToClock(int64_t clock) {
  if (clock <= Clocks) return false;
  for (TCounter& c : Counters) Advance(c, clock - Clocks);
  Clocks = clock;
  return true;
}

void TIntel8253::AdvanceTo(int32_t time, int32_t time_base) {
  if (AdvanceToClock(ClockAt(time, time_base))) NotifyOutputs();
}

void TIntel8253::FinishFrame(int32_t time, int32_t time_base) {
  AdvanceTo(time, time_base);
  ResetClock();
}

void TIntel8253::Reset() {
  TDevice::Reset();
  Counters.fill(TCounter{});
  Clocks = 0;
}

void TIntel8253::SaveState(TQrWriter& writer) {
  for (size_t i = 0; i < Counters.size(); ++i) {
    const TCounter& c = Counters[i];
    const std::string group = "Counter" + std::to_string(i);
    writer.BeginGroup(group);
    writer.WriteWord("Counter", c.Counter);
    writer.WriteWord("StartCounter", c.StartCounter);
    writer.WriteWord("BufferedCounter", c.BufferedCounter);
    writer.WriteBoolean("BCD", c.BCD);
    writer.WriteByte("Mode", c.Mode);
    writer.WriteInteger("SetMode", c.SetMode);
    writer.WriteInteger("GetMode", c.GetMode);
    writer.WriteBoolean("OutValue", c.OutValue);
    writer.WriteBoolean("Counting", c.Counting);
    writer.EndGroup(group);
  }
}

// The modes and sequences select branches and byte positions, so loaded
// values are brought into their ranges.
void TIntel8253::LoadState(TQrReader& reader) {
  for (size_t i = 0; i < Counters.size(); ++i) {
    TCounter& c = Counters[i];
    const std::string group = "Counter" + std::to_string(i);
    reader.BeginGroup(group);
    c.Counter = reader.ReadWord("Counter", c.Counter);
    c.StartCounter = reader.ReadWord("StartCounter", c.StartCounter);
    c.BufferedCounter = reader.ReadWord("BufferedCounter", c.BufferedCounter);
    c.BCD = reader.ReadBoolean("BCD", c.BCD);
    c.Mode = reader.ReadByte("Mode", c.Mode) & 7;
    c.SetMode = reader.ReadInteger("SetMode", c.SetMode) & 3;
    c.GetMode = std::clamp(reader.ReadInteger("GetMode", c.GetMode), 0, 5);
    c.OutValue = reader.ReadBoolean("OutValue", c.OutValue);
    c.Counting = reader.ReadBoolean("Counting", c.Counting);
    reader.EndGroup(group);
  }
}
