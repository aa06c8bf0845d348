/*
 * Runs a timed port-write program and an optional square wave in place of real instructions.
 * Execute issues every write and tone edge that is due, then advances time to the next event,
 * rounded up to whole instructions. NextStep and ToneIndex hold the progress, and LoadState clamps
 * both.
 */
#include "machines/test/script_processor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

void TScriptProcessor::SetTone(uint8_t port, int32_t clock_hz, int32_t hz) {
  TonePort = port;
  ToneClock = clock_hz;
  // A zero or negative rate or clock leaves ToneHz at 0, which turns the tone off.
  ToneHz = hz > 0 && clock_hz > 0 ? hz : 0;
}

void TScriptProcessor::Execute(int32_t target) {
  while (Running(target)) {
    // The loop repeats until nothing is due, so a write and an edge at the same tact both fire
    // before time moves.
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
    // ToneTime counts from the start of the run. Subtracting GlobalTacts makes it comparable with
    // the frame's LocalTacts.
    if (ToneHz) next = std::min(next, ToneTime(ToneIndex) - GlobalTacts);
    int64_t tacts = std::max<int64_t>(next - LocalTacts, 1);
    // For example, 5 tacts to the next event become 8. A gap of 0 still advances 4 tacts, so the
    // loop always makes progress.
    tacts = (tacts + InstructionTacts - 1) / InstructionTacts * InstructionTacts;
    AddTacts(static_cast<int32_t>(tacts));
  }
}

void TScriptProcessor::Reset() {
  TProcessorDevice::Reset();
  NextStep = 0;
  // The first edge is k = 1, at clock / (2 * hz).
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
  // Kept within two edges of the clock, whatever a state file says: an index
  // far behind it would have the processor catch up edge by edge, for ages.
  int64_t low = 1, high = INT64_MAX;
  if (ToneHz > 0 && ToneClock > 0) {
    const int64_t d = 2 * int64_t(ToneHz);
    const int64_t limit = d > ToneClock ? INT64_MAX : INT64_MAX / ToneClock * d;  // ToneTime stays in 64 bits
    const long double now = static_cast<long double>(std::max<int64_t>(TotalTacts(), 0));
    // For example, with a clock of 2 000 000, a rate of 440 and 10 000 tacts elapsed: 10 000 * 880
    // / 2 000 000 = 4.4, so due = 5 and the stored index is clamped to 3..7.
    const long double due = std::floor(now * 2 * ToneHz / ToneClock) + 1;  // the next edge's index
    const long double top = static_cast<long double>(limit / 2);
    low = static_cast<int64_t>(std::clamp<long double>(due - 2, 1, top));
    high = static_cast<int64_t>(std::clamp<long double>(due + 2, 1, top));
  }
  ToneIndex = std::clamp<int64_t>(reader.ReadInt64("ToneIndex", ToneIndex), low, high);
  ToneLevel = reader.ReadBoolean("ToneLevel", ToneLevel);
}
