#pragma once
// A machine with only the sound chip, clocked like a Spectrum's (1.75 MHz
// chip and machine clock, 50 frames per second). Register writes arrive at
// given tacts of the frame, each after bringing the chip up to date, the
// way a machine's port handler does it.
#include <array>
#include <cmath>
#include <vector>

#include "chips/sound/ay8910.h"
#include "computer/computer.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

class TAYMachine : public TComputer {
 public:
  static constexpr int32_t Clock = 1750000;
  static constexpr int32_t FrameTacts = Clock / 50;
  // At Clock / 8 samples per second one sample is exactly one chip period
  // of 8 clocks: tone and envelope period 1 step once per sample.
  static constexpr int32_t OnePeriodRate = Clock / 8;

  explicit TAYMachine(int32_t sample_rate = 44100) {
    SetFrequency(Clock);
    Sound()->HasSound = true;
    Chip = CreateDevice<TAY8910>("AY8910");
    Chip->SetClock(Clock);
    AfterConstruction();
    Sound()->Setup(sample_rate, static_cast<int32_t>(std::ceil(sample_rate / 50.0)));
  }
  const char* ClassName() const override { return "TAYMachine"; }

  void Write(uint8_t reg, uint8_t value, int32_t tacts = 0) {
    Chip->UpdateTo(tacts, Frequency());
    Chip->SelectRegister(reg);
    Chip->WriteData(value);
  }
  uint8_t Read(uint8_t reg) {
    Chip->SelectRegister(reg);
    return Chip->ReadData();
  }
  void EndFrame() override { Chip->EndFrame(); }

  // Ends the current frame and the next frames - 1 whole frames; returns
  // the samples of the three channels one after another.
  std::array<std::vector<int32_t>, 3> Run(int frames) {
    std::array<std::vector<int32_t>, 3> out;
    for (int f = 0; f < frames; ++f) {
      EndFrame();
      const TSoundBuffer* buffers[3] = {Chip->BufferA(), Chip->BufferB(), Chip->BufferC()};
      for (size_t c = 0; c < 3; ++c)
        out[c].insert(out[c].end(), buffers[c]->Data(), buffers[c]->Data() + buffers[c]->Count());
    }
    return out;
  }
  std::vector<int32_t> RunA(int frames) { return Run(frames)[0]; }

  TAY8910* Chip;
};
