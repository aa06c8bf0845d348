#include "framework/processor_device.h"

#include <string>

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

void TProcessorDevice::LoadState(TQrReader& reader) {
  LocalTacts = reader.ReadInteger("LocalTacts", LocalTacts);
  GlobalTacts = reader.ReadInt64("GlobalTacts", GlobalTacts);
  for (int i = 0; i < 8; ++i) TimerCounter[i] = reader.ReadInt64("TimerCounter" + std::to_string(i), TimerCounter[i]);
}
