/*
 * Emulates the console's five sound channels: two squares, a triangle, noise and the sample
 * channel. Register writes are decoded into per-channel counters held in 16.16 fixed point.
 * ComputeSteps turns the clock and the collector's sample rate into per-sample step sizes, and it
 * runs again when the clock, the sample rate, a volume or a sweep rate changes. Render brings the
 * output up to a processor tact before each register access. EndFrame finishes the frame and
 * restarts the sample position at zero.
 */
#include "machines/nes/nes_apu.h"

#include "framework/errors.h"
#include "framework/machine.h"
#include "framework/text_util.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {

constexpr int64_t One = 65536;  // 1.0 in 16.16

// Length counter loads, by the written value shifted right 3.
constexpr int32_t LengthTable[32] = {5, 127, 10, 1,  20, 2,  40, 3,  80, 4,  30, 5,  7,  6,  14, 7,
                                     6, 8,   12, 9,  24, 10, 48, 11, 96, 12, 36, 13, 8,  14, 16, 15};
// Noise periods in tacts, by the low four bits of 400Eh.
constexpr int32_t NoisePeriods[16] = {2, 4, 8, 16, 32, 48, 64, 80, 101, 127, 190, 254, 381, 508, 1017, 2034};
// The last high step of the sixteen for each duty setting.
constexpr int32_t DutyLevels[4] = {2, 4, 8, 12};

// These are the same names the machine's key help attaches to the register ranges.
const char* const BufferNames[TNES_APU::ChannelCount] = {"SBufferNameNES1", "SBufferNameNES2", "SBufferNameNES3",
                                                         "SBufferNameNES4", "SBufferNameNES5"};

}  // namespace

TNES_APU::TNES_APU(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  // Construction fails without a sound device. Otherwise one buffer per channel is registered
  // under the device's name.
  if (!Collector) throw EEmulatorError("TNES_APU: the machine has no sound device");
  for (int c = 0; c < ChannelCount; ++c) Buffers[static_cast<size_t>(c)] = Collector->AddBuffer(Name(), BufferNames[c]);
}

void TNES_APU::SetClock(int32_t tacts_per_second) {
  if (tacts_per_second == ClockRate) return;
  ClockRate = tacts_per_second;
  ComputeSteps();
}

// If the sample rate is not positive, nothing changes, including RateSeen. TimerStepSize is the
// tacts per sample in 16.16: 1786800 tacts at 44100 samples is about 40.5 tacts per sample.
void TNES_APU::ComputeSteps() {
  const int64_t rate = Collector->SampleRate();
  if (rate <= 0) return;
  RateSeen = static_cast<int32_t>(rate);
  TimerStepSize = MulDiv(ClockRate, One, rate);
  // 780000h is 120 x One, a 120 Hz count spread over the samples; at 44100 samples that is 178 per
  // sample. F00000h is 240 x One. The envelope and sweep rates are divided by their volume or rate
  // setting plus one.
  LengthStep = 0x780000 / rate;
  LinearStep = 0xF00000 / rate;
  for (int c : {Square1, Square2, Noise})
    EnvelopeSteps[static_cast<size_t>(c)] = 0xF00000 / (rate * (Channels[static_cast<size_t>(c)].Volume + 1));
  for (int c : {Square1, Square2})
    SweepSteps[static_cast<size_t>(c)] = 0x780000 / (rate * (Channels[static_cast<size_t>(c)].SweepRate + 1));
}

uint8_t TNES_APU::ReadRegister(uint16_t address) const {
  // Any address other than 4015h reads as 64. Status bits 0-4 report channels whose length counter
  // is nonzero, and bit 7 reports the sample channel's interrupt.
  if (address != 0x4015) return 64;
  uint8_t status = 0;
  for (int c = 0; c < ChannelCount; ++c)
    if (Channels[static_cast<size_t>(c)].LengthCounter != 0) status |= static_cast<uint8_t>(1 << c);
  if (DMCIRQFlag) status |= 0x80;
  return status;
}

void TNES_APU::WriteRegister(uint16_t address, uint8_t value) {
  if (address >= 0x4000 && address <= 0x4013) Registers[address - 0x4000u] = value;
  if (address == 0x4015) Register15 = value;
  if (address == 0x4017) {
    Register17 = value;
    FrameCounterReset = 0;
  }
  switch (address) {
    case 0x4000:
    case 0x4004: {
      TChannel& square = Channels[address == 0x4000 ? Square1 : Square2];
      // Bit 5 both stops the length counter and loops the envelope. Changing the volume changes
      // the envelope step, so steps are recomputed.
      square.LengthCounterEnabled = !(value & 0x20);
      square.Volume = value & 15;
      square.Envelope = !(value & 0x10);
      square.EnvelopeLoop = (value & 0x20) != 0;
      square.DutyLevel = DutyLevels[value >> 6];
      ComputeSteps();
      break;
    }
    case 0x4001:
    case 0x4005: {
      TChannel& square = Channels[address == 0x4001 ? Square1 : Square2];
      square.RightShift = value & 7;
      square.SweepIncrease = !(value & 0x08);
      square.SweepRate = (value >> 4) & 7;
      square.SweepEnabled = (value & 0x80) != 0;
      ComputeSteps();
      break;
    }
    case 0x4002:
    case 0x4006:
    case 0x400A: {
      TChannel& channel = Channels[address == 0x4002 ? Square1 : address == 0x4006 ? Square2 : Triangle];
      // The low eight bits of the 11-bit period, kept with the high three. The timer restarts at
      // the new period.
      channel.StartTimer = (channel.StartTimer & 0x700) | value;
      channel.Timer = channel.StartTimer * One;
      break;
    }
    case 0x4003:
    case 0x4007:
    case 0x400B: {
      TChannel& channel = Channels[address == 0x4003 ? Square1 : address == 0x4007 ? Square2 : Triangle];
      // For example, 0FDh at 4002h and 08h at 4003h give a period of 0FDh and a length of 127.
      channel.StartTimer = (channel.StartTimer & 0xFF) | (value & 7) << 8;
      channel.Timer = channel.StartTimer * One;
      channel.LengthCounter = LengthTable[value >> 3] * One;
      if (address == 0x400B) {
        channel.LengthCounterEnabled = false;
        channel.LinearCounter = channel.LoadLinearCounter * One;
      } else {
        channel.EnvelopeDecay = 15 * One;
      }
      break;
    }
    case 0x4008: {
      TChannel& triangle = Channels[Triangle];
      triangle.LoadLinearCounter = value & 0x7F;
      // The control bit takes effect immediately only while the length counter is off. A reload
      // value of zero always silences the linear counter.
      if (!triangle.LengthCounterEnabled) {
        triangle.TriCounting = !(value & 0x80);
        triangle.LinearCounter = triangle.LoadLinearCounter * One;
      }
      if (triangle.LoadLinearCounter == 0) triangle.LinearCounter = 0;
      triangle.LengthCounterEnabled = !(value & 0x80);
      break;
    }
    case 0x400C: {
      TChannel& noise = Channels[Noise];
      noise.LengthCounterEnabled = !(value & 0x20);
      noise.Volume = value & 15;
      noise.Envelope = !(value & 0x10);
      noise.EnvelopeLoop = (value & 0x20) != 0;
      ComputeSteps();
      break;
    }
    case 0x400E: {
      TChannel& noise = Channels[Noise];
      noise.StartTimer = NoisePeriods[value & 0x0F];
      noise.Timer = noise.StartTimer * One;
      noise.NoiseType = value & 0x80;
      break;
    }
    case 0x400F: {
      TChannel& noise = Channels[Noise];
      noise.LengthCounter = LengthTable[value >> 3] * One;
      noise.EnvelopeDecay = 15 * One;
      break;
    }
    case 0x4010:
      if (!(value & 0x80)) DMCIRQFlag = false;
      break;
    case 0x4011:
      Amplitudes[DMC] = value & 0x7F;
      break;
    case 0x4012:
      // For example, a value of FFh starts the sample at FFC0h.
      DMCStartAddress = value * 64 + 0xC000;
      break;
    case 0x4013:
      // A value of 0 plays one byte, and FFh plays 4081.
      DMCLength = DMCRemaining = value * 16 + 1;
      break;
    case 0x4015: {
      const TChannel& dmc = Channels[DMC];
      // Restarting the sample requires the sample channel to be disabled before this write, so
      // this test must come before the enable bits change below.
      if (!dmc.Enabled && dmc.LengthCounter == 0 && (value & 0x10)) {
        DMCRemaining = DMCLength;
        DMCAddress = DMCStartAddress;
      }
      for (int c = 0; c < ChannelCount; ++c) Channels[static_cast<size_t>(c)].Enabled = (value >> c) & 1;
      DMCIRQFlag = false;
      break;
    }
    default:
      break;
  }
}

void TNES_APU::Render(int32_t tacts, int32_t clock) {
  const int32_t rate = Collector->SampleRate();
  if (rate <= 0) return;
  // A sample rate changed since the last ComputeSteps gets new steps before rendering.
  if (rate != RateSeen) ComputeSteps();
  RenderSamples(Collector->SamplePosition(tacts, clock));
}

void TNES_APU::EndFrame() {
  if (SoundOn) {
    if (Collector->SampleRate() > 0) {
      if (Collector->SampleRate() != RateSeen) ComputeSteps();
      RenderSamples(Collector->FrameSamples());
    }
  } else {
    // With sound off, the frame's buffers are filled with silence.
    for (TSoundBuffer* buffer : Buffers) buffer->Fill(0);
  }
  Position = 0;
}

void TNES_APU::Reset() {
  TDevice::Reset();
  Channels.fill(TChannel{});
  Registers.fill(0);
  Register15 = Register17 = 0;
  Amplitudes.fill(0);
  Position = 0;
  DMCStartAddress = DMCAddress = DMCLength = DMCRemaining = 0;
  DMCIRQFlag = false;
  FrameCounterReset = 0;
  // Steps are recomputed from the cleared volumes and sweep rates.
  ComputeSteps();
}
