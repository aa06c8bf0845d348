/*
 * Creates the generator's three channel buffers in the machine's sound device, pans A and C, and
 * loads the default volume table. It then translates register reads and writes to and from the
 * tone, noise, mixer, amplitude and envelope state that rendering uses. SelectRegister picks the
 * register that ReadData and WriteData act on, and writing the shape register also restarts the
 * envelope. Reset returns the registers and generator phases to their power-on values.
 */
#include "chips/sound/ay8910.h"

#include <algorithm>
#include <cmath>

#include "chips/sound/ay8910_volumes.h"
#include "framework/errors.h"
#include "framework/machine.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

TAY8910::TAY8910(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  if (!Collector) throw EEmulatorError("TAY8910: the machine has no sound device");
  Buffers[0] = Collector->AddBuffer(Name(), "SBufferNameAY1");
  Buffers[1] = Collector->AddBuffer(Name(), "SBufferNameAY2");
  Buffers[2] = Collector->AddBuffer(Name(), "SBufferNameAY3");
  // Channel A mostly left, C mostly right, B in the middle.
  Buffers[0]->SetChannel(3);
  Buffers[0]->LeftPan = 256;
  Buffers[0]->RightPan = 32;
  Buffers[2]->SetChannel(3);
  Buffers[2]->LeftPan = 32;
  Buffers[2]->RightPan = 256;
  SetVolumeTable(AY8910PresetVolumes(AY8910DefaultVolumePreset));
}

void TAY8910::SetVolumeTable(const TVolumeTable& fractions) {
  for (size_t i = 0; i < fractions.size(); ++i) {
    TExtended f = fractions[i];
    if (!(f >= 0)) f = 0;  // also NaN
    if (f > 1) f = 1;
    VolumeFractions[i] = f;
    // A fraction of 0.5 gives trunc(32767.5) = 32767, and 1 gives 65535.
    Levels[i] = static_cast<int32_t>(std::trunc(f * 65535.0L));
  }
}

uint8_t TAY8910::ReadData() const {
  switch (Selected) {
    case 0:
    case 2:
    case 4:
      // Registers 0 to 5 pair up per channel: the even one holds the low 8 bits and the odd one
      // the top 4 bits of the 12-bit period, so Selected / 2 picks the channel.
      return static_cast<uint8_t>(Tone[Selected / 2].Period & 0xFF);
    case 1:
    case 3:
    case 5:
      return static_cast<uint8_t>(Tone[Selected / 2].Period >> 8);
    case 6:
      return NoisePeriod;
    case 7: {
      uint8_t value = 0;
      for (size_t c = 0; c < 3; ++c) {
        // Register 7 is active low: a set bit turns tone (bits 0 to 2) or noise (bits 3 to 5) off.
        if (!Tone[c].Play) value |= static_cast<uint8_t>(1 << c);
        if (!Tone[c].Noise) value |= static_cast<uint8_t>(8 << c);
      }
      if (!OutputA) value |= 0x40;
      if (!OutputB) value |= 0x80;
      return value;
    }
    case 8:
    case 9:
    case 10: {
      const TToneChannel& channel = Tone[Selected - 8u];
      return static_cast<uint8_t>(channel.Amplitude | (channel.UseEnvelope ? 0x10 : 0));
    }
    case 11:
      return static_cast<uint8_t>(EnvelopeTune & 0xFF);
    case 12:
      return static_cast<uint8_t>(EnvelopeTune >> 8);
    case 13:
      return Shape;
    default:
      // Registers 14 and above read as 0xFF.
      return 0xFF;
  }
}

void TAY8910::WriteData(uint8_t value) {
  switch (Selected) {
    case 0:
    case 2:
    case 4: {
      uint16_t& period = Tone[Selected / 2].Period;
      // Keeps the top nibble, so writing 0x02 to register 1 and then 0x34 to register 0 gives
      // period 0x234.
      period = static_cast<uint16_t>((period & 0xF00) | value);
      break;
    }
    case 1:
    case 3:
    case 5: {
      uint16_t& period = Tone[Selected / 2].Period;
      // Only the low nibble counts, so writing 0xF3 sets the top part to 3.
      period = static_cast<uint16_t>((period & 0xFF) | ((value & 0x0F) << 8));
      break;
    }
    case 6:
      NoisePeriod = value & 0x1F;
      break;
    case 7:
      for (size_t c = 0; c < 3; ++c) {
        Tone[c].Play = !(value & (1 << c));
        Tone[c].Noise = !(value & (8 << c));
      }
      OutputA = !(value & 0x40);
      OutputB = !(value & 0x80);
      break;
    case 8:
    case 9:
    case 10: {
      TToneChannel& channel = Tone[Selected - 8u];
      channel.Amplitude = value & 0x0F;
      channel.UseEnvelope = (value & 0x10) != 0;
      break;
    }
    case 11:
      EnvelopeTune = static_cast<uint16_t>((EnvelopeTune & 0xFF00) | value);
      break;
    case 12:
      EnvelopeTune = static_cast<uint16_t>((EnvelopeTune & 0x00FF) | (value << 8));
      break;
    case 13:
      Shape = value & 0x0F;
      // Any write here, even of the same shape, restarts the envelope at its first period.
      EnvelopeCounter = 0;
      FirstPeriod = true;
      // One step before the first position: the first step lands on 0 or 31.
      EnvelopeAmplitude = (value & 4) ? -1 : 32;
      break;
    default:
      break;
  }
}

void TAY8910::Reset() {
  TDevice::Reset();
  Selected = 0;
  for (TToneChannel& channel : Tone) channel = TToneChannel{};
  NoisePeriod = 0;
  EnvelopeTune = 0;
  Shape = 0;
  // After reset, register 7 reads 0xFF, with every tone, noise and port bit set.
  OutputA = OutputB = false;
  Rendered = 0;
  NoiseCounter = 0;
  EnvelopeCounter = 0;
  Seed = 0xFFFF;
  FirstPeriod = true;
  EnvelopeAmplitude = 0;
}
