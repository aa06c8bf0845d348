// Speed of the sound chip's rendering: a Spectrum-clocked chip with all
// three channels busy (tones, noise, an envelope), written 64 times a frame
// the way a music player does, at a 44100 Hz output.
#include <chrono>
#include <cstdio>

#include "chips/sound/ay8910.h"
#include "computer/computer.h"
#include "output/sound_device.h"

namespace {

class TBenchMachine : public TComputer {
 public:
  TBenchMachine() {
    SetFrequency(3500000);
    Sound()->HasSound = true;
    Chip = CreateDevice<TAY8910>("AY8910");
    Chip->SetClock(1750000);
    Sound()->Setup(44100, 882);
  }
  const char* ClassName() const override { return "TBenchMachine"; }
  void Write(uint8_t reg, uint8_t value, int32_t tacts) {
    Chip->UpdateTo(tacts, Frequency());
    Chip->SelectRegister(reg);
    Chip->WriteData(value);
  }
  TAY8910* Chip;
};

}  // namespace

int main() {
  TBenchMachine m;
  const uint8_t setup[][2] = {{0, 200}, {2, 0x40}, {3, 1}, {4, 90}, {6, 9}, {7, 0x30}, {8, 15}, {9, 12}, {10, 0x10},
                              {11, 0x40}, {13, 14}};
  for (auto& w : setup) m.Write(w[0], w[1], 0);
  const int frames = 20000;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; ++f) {
    for (int32_t k = 0; k < 64; ++k) m.Write(static_cast<uint8_t>(k % 3 * 2), static_cast<uint8_t>(f + k), k * 1000);
    m.Chip->EndFrame();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %12.1f frames per second (%.0f x real time)\n", "AY8910 frame, 64 writes, 44100 Hz", frames / seconds,
              frames / seconds / 50);
  return 0;
}
