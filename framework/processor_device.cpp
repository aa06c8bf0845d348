#include "framework/processor_device.h"

#include <algorithm>
#include <string>

#include "framework/machine.h"

#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TProcessorDevice::RollOverTacts(int32_t frame_tacts) {
  if (frame_tacts <= 0) return;
  while (LocalTacts >= frame_tacts) {
    LocalTacts -= frame_tacts;
    GlobalTacts += frame_tacts;
  }
}

bool TProcessorDevice::TimerElapsed(int index, int64_t period) {
  if (period <= 0 || index < 0 || index > 7) return false;
  int64_t total = TotalTacts();
  if (total - TimerCounter[index] >= period) {
    TimerCounter[index] = total - total % period;
    return true;
  }
  return false;
}

void TProcessorDevice::Reset() {
  TDevice::Reset();
  LocalTacts = 0;
  GlobalTacts = 0;
  for (auto& counter : TimerCounter) counter = 0;
}

void TProcessorDevice::SaveState(TQrWriter& writer) {
  writer.WriteInteger("LocalTacts", LocalTacts);
  writer.WriteInt64("GlobalTacts", GlobalTacts);
  for (int i = 0; i < 8; ++i) writer.WriteInt64("TimerCounter" + std::to_string(i), TimerCounter[i]);
}

// The counters come from a file the user opened, so each is brought into the
// range the frame loop relies on, here for every processor:
// - LocalTacts within a frame either side of the frame: a saved frame ends
//   past its length by at most one instruction, and a frame started further
//   back would run for seconds (or, at -2^31, for minutes);
// - GlobalTacts never negative and at most 2^62 (millennia at any clock), so
//   adding frames to it can never overflow;
// - a timer never fired later than now nor before the start, so the
//   differences TimerElapsed forms stay small and every timer fires in time.
void TProcessorDevice::LoadState(TQrReader& reader) {
  // A machine without frames (a bare processor) keeps only the type's range.
  const int32_t machine_frame = Machine() ? Machine()->FrameTacts() : 0;
  const int64_t frame = machine_frame > 0 ? machine_frame : INT32_MAX / 2;
  const int64_t local = reader.ReadInteger("LocalTacts", LocalTacts);
  LocalTacts = static_cast<int32_t>(std::clamp<int64_t>(local, -frame, std::min<int64_t>(2 * frame, INT32_MAX)));
  GlobalTacts = std::clamp<int64_t>(reader.ReadInt64("GlobalTacts", GlobalTacts), 0, MaxGlobalTacts);
  const int64_t now = std::max<int64_t>(TotalTacts(), 0);
  for (int i = 0; i < 8; ++i)
    TimerCounter[i] = std::clamp<int64_t>(reader.ReadInt64("TimerCounter" + std::to_string(i), TimerCounter[i]), 0, now);
}
