#pragma once
// A processor without instructions for machines that only need known port
// writes at known times: a per-frame program of timed writes and an optional
// square wave on one port. Time passes in whole 4-tact "instructions", so a
// write lands on the first instruction boundary at or after its time.
#include <cstdint>
#include <vector>

#include "framework/processor_device.h"

struct TScriptStep {
  int32_t Tact;  // within the frame
  uint8_t Port;
  uint8_t Value;
};

class TScriptProcessor : public TProcessorDevice {
 public:
  using TProcessorDevice::TProcessorDevice;
  static constexpr int32_t InstructionTacts = 4;

  using TPortWrite = void (*)(void* object, uint8_t port, uint8_t value);
  void SetPortWrite(void* object, TPortWrite write) {
    WriteObject = object;
    WritePort = write;
  }

  // Sorted by tact; starts over at every frame interrupt.
  std::vector<TScriptStep> Program;
  // Writes 1 and 0 alternately to the port at the total tacts
  // k * clock / (2 * hz) (k = 1, 2, ...): a square wave of hz on average.
  void SetTone(uint8_t port, int32_t clock_hz, int32_t hz);

  void Interrupt() { NextStep = 0; }
  void Execute(int32_t target) override;

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  // k * clock / (2 * hz), rounded down, without forming k * clock.
  int64_t ToneTime(int64_t k) const {
    const int64_t d = 2 * int64_t(ToneHz);
    return k / d * ToneClock + k % d * ToneClock / d;
  }
  void Out(uint8_t port, uint8_t value) {
    if (WritePort) WritePort(WriteObject, port, value);
  }
  void *WriteObject = nullptr;
  TPortWrite WritePort = nullptr;
  size_t NextStep = 0;
  uint8_t TonePort = 0;
  int32_t ToneClock = 0, ToneHz = 0;
  int64_t ToneIndex = 1;
  bool ToneLevel = false;
};
