#include "machines/test/script_processor.h"

#include <algorithm>
#include <cstdint>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TScriptProcessor::SetTone(uint8_t port, int32_t clock_hz, int32_t hz) {
  TonePort = port;
  ToneClock = clock_hz;
  ToneHz = hz > 0 && clock_hz > 0 ? hz : 0;
}

void TScriptProcessor::Execute(int32_t target) {
  while (Running(target)) {
    for (bool done = false; !done;) {
      done = true;
      if (NextStep < Program.size() && Program[NextStep].Tact <= LocalTacts) {
        Out(Program[NextStep].Port, Program[NextStep].Value);
        ++NextStep;
        done = false;
      }
      if (ToneHz && ToneTime(ToneIndex) <= TotalTacts()) {
        ToneLevel = !ToneLevel;
        Out(TonePort, ToneLevel ? 1 : 0);
        ++ToneIndex;
        done = false;
      }
    }
    int64_t next = target;
    if (NextStep < Program.size()) next = std::min<int64_t>(next, Program[NextStep].Tact);
    if (ToneHz) next = std::min(next, ToneTime(ToneIndex) - GlobalTacts);
    int64_t tacts = std::max<int64_t>(next - LocalTacts, 1);
    tacts = (tacts + InstructionTacts - 1) / InstructionTacts * InstructionTacts;
    AddTacts(static_cast<int32_t>(tacts));
  }
}

void TScriptProcessor::Reset() {
  TProcessorDevice::Reset();
  NextStep = 0;
  ToneIndex = 1;
  ToneLevel = false;
}

void TScriptProcessor::SaveState(TQrWriter& writer) {
  TProcessorDevice::SaveState(writer);
  writer.WriteInteger("NextStep", static_cast<int32_t>(NextStep));
  writer.WriteInt64("ToneIndex", ToneIndex);
  writer.WriteBoolean("ToneLevel", ToneLevel);
}

void TScriptProcessor::LoadState(TQrReader& reader) {
  TProcessorDevice::LoadState(reader);
  int32_t step = reader.ReadInteger("NextStep", static_cast<int32_t>(NextStep));
  NextStep = static_cast<size_t>(std::clamp<int64_t>(step, 0, static_cast<int64_t>(Program.size())));
  // Kept where k * clock still fits in 64 bits, whatever a state file says.
  const int64_t limit = INT64_MAX / std::max<int64_t>(ToneClock, 1);
  ToneIndex = std::clamp<int64_t>(reader.ReadInt64("ToneIndex", ToneIndex), 1, limit);
  ToneLevel = reader.ReadBoolean("ToneLevel", ToneLevel);
}
