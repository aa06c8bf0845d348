/*
 * Keeps one list of sound buffers. The constructor always puts the two primary outputs at indexes
 * 0 and 1, and every later entry is a source added through AddBuffer. Setup fixes the sample rate
 * and frame length and silences every buffer. After each frame, Mix smooths the sources that ask
 * for it and sums them by channel into 64-bit accumulators. It then divides by the number of
 * sources and writes the result into the primaries. SamplePosition turns processor tacts into a
 * sample index at the current rate.
 */
#include "output/sound_device.h"

#include <algorithm>

#include "framework/text_util.h"

// The primaries are added first so that they are indexes 0 and 1, which PrimaryLeft, PrimaryRight
// and Mix depend on; they have length 0 (FrameLength's initial value) until Setup.
TSoundDevice::TSoundDevice(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {
  AddBuffer(Name(), "Primary Left");
  AddBuffer(Name(), "Primary Right");
}

TSoundDevice::~TSoundDevice() = default;

TSoundBuffer* TSoundDevice::AddBuffer(const std::string& device_name, const std::string& buffer_name) {
  // A buffer added after Setup already has the current frame length.
  Buffers.push_back(std::make_unique<TSoundBuffer>(device_name, buffer_name, FrameLength));
  return Buffers.back().get();
}

void TSoundDevice::Setup(int32_t sample_rate, int32_t frame_samples) {
  // Negative rates and lengths become 0.
  Rate = std::max(sample_rate, 0);
  frame_samples = std::max(frame_samples, 0);
  FrameLength = frame_samples;
  for (auto& buffer : Buffers) {
    if (buffer->Count() != frame_samples) buffer->Resize(frame_samples);
    buffer->Fill(0);
  }
}

int32_t TSoundDevice::SamplePosition(int32_t tacts, int32_t clock_hz) const {
  // Example: 35000 tacts at 3500000 Hz and a rate of 44100 give sample 441; results above
  // INT32_MAX are clamped.
  if (clock_hz <= 0 || tacts <= 0) return 0;
  int64_t n = MulDiv(tacts, Rate, clock_hz);
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

void TSoundDevice::Mix(bool stereo) {
  // The constructor always adds two buffers, so the subtraction cannot go below zero.
  const size_t sources = Buffers.size() - 2;
  for (size_t s = 2; s < Buffers.size(); ++s)
    if (Buffers[s]->Smooth) Buffers[s]->ApplySmoothing();
  LastStereo = stereo;
  TSoundBuffer& left = PrimaryLeft();
  TSoundBuffer& right = PrimaryRight();
  // With no sources, both primaries are silenced and no accumulators are used.
  if (sources == 0) {
    left.Fill(0);
    right.Fill(0);
    return;
  }
  const size_t n = static_cast<size_t>(FrameLength);
  // The mix is the average of the sources: with three sources the summed sample is multiplied by
  // 1/3.
  const double scale = 1.0 / static_cast<double>(sources);
  Left.assign(n, 0);
  if (stereo) Right.assign(n, 0);
  for (size_t s = 2; s < Buffers.size(); ++s) {
    const TSoundBuffer& source = *Buffers[s];
    const int32_t* data = source.Data();
    // A source shorter than the frame adds nothing past its end, so those samples keep the zero
    // set by assign.
    const size_t count = std::min(n, static_cast<size_t>(source.Count()));
    // In mono, every source goes to Left whatever its channel; PrimaryRight is not written.
    if (!stereo) {
      for (size_t i = 0; i < count; ++i) Left[i] += data[i];
      continue;
    }
    // Channel 1 goes left only and channel 2 right only. Channel 3 is panned with weights out of
    // 256 (a pan of 128 turns 1000 into 500). Any other channel goes to both sides.
    switch (source.Channel()) {
      case 1:
        for (size_t i = 0; i < count; ++i) Left[i] += data[i];
        break;
      case 2:
        for (size_t i = 0; i < count; ++i) Right[i] += data[i];
        break;
      case 3:
        for (size_t i = 0; i < count; ++i) {
          Left[i] += (int64_t(source.LeftPan) * data[i]) >> 8;
          Right[i] += (int64_t(source.RightPan) * data[i]) >> 8;
        }
        break;
      default:
        for (size_t i = 0; i < count; ++i) {
          Left[i] += data[i];
          Right[i] += data[i];
        }
        break;
    }
  }
  int32_t* l = left.Data();
  // The double-to-int conversion truncates toward zero.
  for (size_t i = 0; i < n; ++i) l[i] = static_cast<int32_t>(static_cast<double>(Left[i]) * scale);
  if (stereo) {
    int32_t* r = right.Data();
    for (size_t i = 0; i < n; ++i) r[i] = static_cast<int32_t>(static_cast<double>(Right[i]) * scale);
  }
}
