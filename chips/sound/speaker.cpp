/*
 * Turns one-bit level changes into a square wave in a buffer registered with the machine's sound
 * device. SetLevel fills from Next up to the change's sample with 65535 or 0 for the old level,
 * then stores the new level and position. EndFrame completes the frame, or zeroes the buffer with
 * sound off, and resets Next to 0.
 */
#include "chips/sound/speaker.h"

#include "framework/errors.h"
#include "framework/machine.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_device.h"

TSpeaker::TSpeaker(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  Collector = machine ? machine->FindDevice<TSoundDevice>() : nullptr;
  if (!Collector) throw EEmulatorError("TSpeaker: the machine has no sound device");
  Samples = Collector->AddBuffer(Name(), "SBufferNameSpeaker");
}

void TSpeaker::FillTo(int32_t n) {
  if (SoundEnabled) Samples->FillRange(Next, n - 1, Level ? 65535 : 0);
}

void TSpeaker::SetLevel(bool value, int32_t tacts, int32_t clock_hz) {
  // Without sound output the change is dropped, so Level keeps its old value.
  if (!Collector->HasSound) return;
  int32_t n = Collector->SamplePosition(tacts, clock_hz);
  FillTo(n);
  Level = value;
  Next = n;
}

void TSpeaker::EndFrame() {
  if (SoundEnabled)
    FillTo(Collector->FrameSamples());
  else
    Samples->Fill(0);
  Next = 0;
}

void TSpeaker::Reset() {
  TDevice::Reset();
  Level = false;
  Next = 0;
}

void TSpeaker::SaveState(TQrWriter& writer) { writer.WriteBoolean("Value", Level); }

void TSpeaker::LoadState(TQrReader& reader) { Level = reader.ReadBoolean("Value", Level); }

void TSpeaker::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundEnabled);
  Samples->SaveSettings(writer, "Buffer");
}

void TSpeaker::LoadSettings(TQrReader& reader) {
  SoundEnabled = reader.ReadBoolean("SoundEnabled", SoundEnabled);
  Samples->LoadSettings(reader, "Buffer");
}
