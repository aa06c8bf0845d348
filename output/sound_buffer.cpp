/*
 * Holds one sound source's samples, its channel routing and a one-pole low-pass filter whose State
 * carries from frame to frame. Reads and writes past the ends are dropped or read as 0.
 * SaveSettings and LoadSettings store the routing and smoothing in a named group, and loading goes
 * through the setters so their rules still hold.
 */
#include "output/sound_buffer.h"

#include <algorithm>
#include <cmath>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

TSoundBuffer::TSoundBuffer(std::string device_name, std::string name, int32_t count)
    : Device(std::move(device_name)), BufferName(std::move(name)) {
  Resize(count);
}

// Both ends are clamped: with Count 100, FillRange(-5, 200, v) fills samples 0 to 99.
void TSoundBuffer::FillRange(int32_t first, int32_t last, int32_t value) {
  if (first < 0) first = 0;
  last = std::min(last, Count() - 1);
  if (first > last) return;
  std::fill(Samples.begin() + first, Samples.begin() + last + 1, value);
}

void TSoundBuffer::Fill(int32_t value) { std::fill(Samples.begin(), Samples.end(), value); }

void TSoundBuffer::SetChannel(uint8_t channel) {
  ChannelValue = channel;
  // Channels 0 to 2 fix the pans; 3 and above keep whatever pans are set.
  switch (channel) {
    case 0: LeftPan = RightPan = 256; break;
    case 1: LeftPan = 256; RightPan = 0; break;
    case 2: LeftPan = 0; RightPan = 256; break;
    default: break;
  }
}

void TSoundBuffer::SetSmoothValue(int32_t value) { Strength = std::clamp(value, 1, 50); }

void TSoundBuffer::ApplySmoothing() {
  // Strength 1 gives k = exp(-1), about 0.37, and strength 50 gives exp(-0.02), about 0.98, so a
  // larger value keeps more of the previous output.
  const double k = std::exp((Strength - 51) / 50.0);
  for (int32_t& sample : Samples) {
    double c = sample;
    // Equivalent to c(1 - k) + State k, a mix of the new sample and the running output.
    double y = c - (c - State) * k;
    State = y;
    // nearbyint rounds ties to even in the default rounding mode.
    sample = static_cast<int32_t>(std::clamp(std::nearbyint(y), 0.0, 65535.0));
  }
}

void TSoundBuffer::SaveSettings(TQrWriter& writer, std::string_view group) const {
  writer.BeginGroup(group);
  writer.WriteInteger("Channel", ChannelValue);
  writer.WriteInteger("LeftPan", LeftPan);
  writer.WriteInteger("RightPan", RightPan);
  writer.WriteBoolean("Smooth", Smooth);
  writer.WriteInteger("SmoothValue", Strength);
  writer.EndGroup(group);
}

void TSoundBuffer::LoadSettings(TQrReader& reader, std::string_view group) {
  reader.BeginGroup(group);
  int32_t channel = reader.ReadInteger("Channel", ChannelValue);
  LeftPan = reader.ReadInteger("LeftPan", LeftPan);
  RightPan = reader.ReadInteger("RightPan", RightPan);
  Smooth = reader.ReadBoolean("Smooth", Smooth);
  int32_t strength = reader.ReadInteger("SmoothValue", Strength);
  reader.EndGroup(group);
  // Applied after the group closes: the channel overrides loaded pans for channels 0 to 2, and the
  // strength is clamped to 1 to 50.
  SetChannel(static_cast<uint8_t>(channel));
  SetSmoothValue(strength);
}
