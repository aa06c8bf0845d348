/*
 * Keeps an 8-bit converter value and draws it as a stepped waveform into a buffer registered with
 * the machine's sound device. Write fills the samples from Next up to the write's sample position
 * with the old value's level, then stores the new value and position. EndFrame fills the rest of
 * the frame, or zeroes the buffer when sound is off, and sets Next back to 0. MeterLevel averages
 * the finished buffer.
 */
#include "chips/sound/covox.h"

#include <cmath>

#include "framework/errors.h"
#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_device.h"

TCovox::TCovox(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  if (!Collector) throw EEmulatorError("TCovox: the machine has no sound device");
  Samples = Collector->AddBuffer(Name(), "SBufferNameCovox");
}

void TCovox::FillTo(int32_t n) {
  if (SoundEnabled) Samples->FillRange(Next, n - 1, LevelOf(Level));
}

void TCovox::Write(uint8_t value, int32_t tacts, int32_t clock_hz) {
  // Unlike the speaker, the value is kept even without sound, so a program
  // that reads its converter back or a later state sees it.
  int32_t n = Collector->HasSound ? Collector->SamplePosition(tacts, clock_hz) : 0;
  // With no sound output nothing is filled and Next becomes 0.
  if (Collector->HasSound) FillTo(n);
  Level = value;
  Next = n;
}

void TCovox::EndFrame() {
  if (SoundEnabled)
    FillTo(Collector->FrameSamples());
  else
    Samples->Fill(0);
  Next = 0;
}

double TCovox::MeterLevel() const {
  if (Samples->Count() == 0) return 0;
  double sum = 0;
  for (int32_t i = 0; i < Samples->Count(); ++i) sum += Samples->Get(i);
  double mean = sum / Samples->Count();
  // A buffer held at value 255 has mean 65535 and reads 100.
  return mean > 0 ? 20 * std::log10(mean / 65535) + 100 : 0;
}

void TCovox::Reset() {
  TDevice::Reset();
  Level = 0;
  Next = 0;
}

void TCovox::SaveState(TQrWriter& writer) { writer.WriteByte("Value", Level); }

void TCovox::LoadState(TQrReader& reader) { Level = reader.ReadByte("Value", Level); }

void TCovox::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundEnabled);
  Samples->SaveSettings(writer, "Buffer");
}

void TCovox::LoadSettings(TQrReader& reader) {
  SoundEnabled = reader.ReadBoolean("SoundEnabled", SoundEnabled);
  Samples->LoadSettings(reader, "Buffer");
}
