/*
 * Plays the machine's sound through SDL with a ring of BuffersCount segments of one frame each. On
 * the emulation side, Submit converts a frame into Scratch and copies it into the ring, waiting
 * while every segment is full. SDL's callback thread runs Play, which drains segments and fills
 * any shortfall with silence. RingLock guards the ring and IsPlaying between the two threads, and
 * SegmentPlayed wakes a waiting Submit. A watchdog thread stops playback once Submit calls cease,
 * and Apply reopens the device when the format changes.
 */
#include "host/direct_sound_sounder.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/sound_buffer.h"
#include "output/sound_device.h"

namespace {
uint64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A Submit that finds the ring full waits for the callback; if the device has
// stopped consuming altogether it gives up after this long rather than hang.
constexpr auto StalledDeviceLimit = std::chrono::milliseconds(500);
constexpr auto WatchdogTick = std::chrono::milliseconds(50);
}  // namespace

uint16_t CallbackSamples(int32_t frequency, int32_t ring_samples) {
  // A power of two (SDL's back ends round other sizes and then call back
  // out of step with the device), at most half the ring so a callback never
  // drains a full ring.
  (void)frequency;
  uint16_t samples = 64;
  while (samples * 2 <= ring_samples / 2 && samples < 4096) samples = uint16_t(samples * 2);
  return samples;
}

TDirectSoundSounder::TDirectSoundSounder(TMachine* machine) : TEmulatorSounder(machine) {}

TDirectSoundSounder::~TDirectSoundSounder() {
  StopWatchdog();
  Close();
  if (AudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TDirectSoundSounder::Initialize() {
  if (!AudioStarted) {
    // The audio subsystem is started at most once per object and shut down in the destructor.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      throw EEmulatorError(std::string("Audio is not available: ") + SDL_GetError());
    AudioStarted = true;
  }
  // Probe the default output with the richest format; SDL converts any rate
  // and format we ask for, so the limits are what the device takes natively
  // or through conversion.
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  // The probe device only reports what the output offers and is closed immediately.
  SDL_AudioDeviceID probe = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (probe == 0) throw EEmulatorError(std::string("No audio output device: ") + SDL_GetError());
  SDL_CloseAudioDevice(probe);
  BitsLimit = 16;
  ChannelsLimit = 2;
  LowFrequency = LowestFrequency;
  // The upper limit is at least HighestFrequency, raised to the device's reported rate when that
  // is higher.
  HighFrequency = std::max(HighestFrequency, have.freq);
}

std::vector<int32_t> TDirectSoundSounder::OfferedFrequencies() const {
  std::vector<int32_t> rates;
  // Offers only the listed rates that fall within the probed limits.
  for (int32_t rate : {11025, 22050, 44100, 48000, 96000})
    if (rate >= LowFrequency && rate <= HighFrequency) rates.push_back(rate);
  return rates;
}

bool TDirectSoundSounder::Open(int32_t frequency, int32_t bits, int32_t channels) {
  SDL_AudioSpec want{};
  want.freq = frequency;
  // Any bit count other than 16 opens as unsigned 8-bit.
  want.format = bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
  want.channels = uint8_t(channels);
  want.samples = CallbackSamples(frequency, FrameSamplesFor(frequency) * BuffersCount);
  want.callback = &TDirectSoundSounder::AudioCallback;
  want.userdata = this;
  // With no obtained spec and no allowed changes, SDL converts to the device itself, so the
  // callback's byte layout is exactly the requested one.
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  return Device != 0;
}

void TDirectSoundSounder::Apply() {
  const int32_t frame_samples = FrameSamplesFor(FrequencyValue);
  // The open device is kept only when every format value, the buffer count and the frame length
  // all match.
  if (Device != 0 && OpenFrequency == FrequencyValue && OpenBits == BitsCount && OpenChannels == ChannelsCount &&
      OpenBuffers == BuffersCount && FrameSamples == frame_samples) {
    Stop();  // the device already has this format: only start the ring afresh
    if (Sound) Sound->Setup(FrequencyValue, FrameSamples);
    return;
  }
  StopWatchdog();
  Close();
  // Until Initialize has started audio, the device stays closed.
  if (!AudioStarted) return;
  // If the device refuses the requested format, falls back to the lowest frequency with 8-bit mono
  // and stores that in the settings; a second refusal throws.
  if (!Open(FrequencyValue, BitsCount, ChannelsCount)) {
    FrequencyValue = LowFrequency;
    BitsCount = 8;
    ChannelsCount = 1;
    if (!Open(FrequencyValue, BitsCount, ChannelsCount))
      throw EEmulatorError(std::string("The audio device refuses the sound format: ") + SDL_GetError());
  }
  {
    std::lock_guard<std::mutex> lock(RingLock);
    FrameSamples = FrameSamplesFor(FrequencyValue);
    // For example, a frame of 882 samples in stereo at 16 bits gives 3528 bytes per segment.
    SegmentBytes = FrameSamples * ChannelsCount * BitsCount / 8;
    Ring.assign(size_t(SegmentBytes) * size_t(BuffersCount), SilenceByte());
    Scratch.assign(size_t(SegmentBytes), SilenceByte());
    // Ring positions restart at segment 0, and playback waits for the first Submit.
    WriteSegment = ReadSegment = ReadOffset = Filled = 0;
    IsPlaying = false;
  }
  OpenFrequency = FrequencyValue;
  OpenBits = BitsCount;
  OpenChannels = ChannelsCount;
  OpenBuffers = BuffersCount;
  if (Sound) Sound->Setup(FrequencyValue, FrameSamples);
  StartWatchdog();
}

void TDirectSoundSounder::Close() {
  if (Device != 0) {
    SDL_CloseAudioDevice(Device);  // waits for a running callback
    Device = 0;
  }
  std::lock_guard<std::mutex> lock(RingLock);
  IsPlaying = false;
  Filled = 0;
  // Wakes any Submit waiting for room, so it does not sit out its deadline.
  SegmentPlayed.notify_all();
}

void TDirectSoundSounder::ConvertFrame(uint8_t* segment) const {
  const TSoundBuffer& left = Sound->PrimaryLeft();
  const TSoundBuffer& right = Sound->PrimaryRight();
  // The volume is in hundredths of a decibel: -2000 gives a gain of 0.1, -10000 gives 0.00001, and
  // 0 keeps full level.
  const double gain = VolumeValue >= 0 ? 1.0 : std::pow(10.0, VolumeValue / 2000.0);
  const bool stereo = ChannelsCount == 2;
  auto level = [&](int32_t sample) {
    sample = std::clamp(sample, 0, 65535);
    // Samples are unsigned around 32768; scaling only the distance from that midpoint keeps
    // silence silent.
    if (gain < 1.0) sample = 32768 + int32_t(std::lround((sample - 32768) * gain));
    return std::clamp(sample, 0, 65535);
  };
  int32_t position = 0;
  for (int32_t i = 0; i < FrameSamples; ++i) {
    for (int32_t channel = 0; channel < ChannelsCount; ++channel) {
      const TSoundBuffer& source = (stereo && channel == 1) ? right : left;
      // A buffer shorter than the frame is padded with the midpoint, which is silence; mono output
      // uses only the left buffer.
      int32_t value = level(i < source.Count() ? source.Get(i) : 32768);
      if (BitsCount == 8) {
        // 8-bit output keeps the unsigned high byte; for example, 40000 becomes 156.
        segment[position++] = uint8_t(value >> 8);
      } else {
        // 16-bit output is signed and little-endian; for example, 40000 becomes 7232, stored low
        // byte first.
        int16_t pcm = int16_t(value - 32768);
        segment[position++] = uint8_t(pcm & 0xFF);
        segment[position++] = uint8_t((pcm >> 8) & 0xFF);
      }
    }
  }
}

bool TDirectSoundSounder::Submit() {
  // Marks activity for the watchdog on every call, even calls that submit nothing.
  WatchdogCounter.store(1);
  if (Device == 0 || !SoundEnabled || !Sound || SegmentBytes == 0) return false;
  ConvertFrame(Scratch.data());
  bool start = false;
  {
    std::unique_lock<std::mutex> lock(RingLock);
    // Wait while every segment still waits to be played.
    auto deadline = std::chrono::steady_clock::now() + StalledDeviceLimit;
    // The wait ends early when Stop or Close clears IsPlaying, or when the 500 ms deadline passes.
    while (IsPlaying && Filled >= BuffersCount) {
      if (SegmentPlayed.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    if (Filled >= BuffersCount) {  // the device stalled: drop the oldest segment
      ReadSegment = (ReadSegment + 1) % BuffersCount;
      ReadOffset = 0;
      --Filled;
    }
    std::memcpy(Ring.data() + size_t(WriteSegment) * size_t(SegmentBytes), Scratch.data(), size_t(SegmentBytes));
    WriteSegment = (WriteSegment + 1) % BuffersCount;
    ++Filled;
    // The first segment after a stop un-pauses the device. The call is made after the lock is
    // released, so SDL's device lock is never taken while RingLock is held.
    if (!IsPlaying) {
      IsPlaying = true;
      start = true;
    }
  }
  if (start) SDL_PauseAudioDevice(Device, 0);
  return true;
}

void TDirectSoundSounder::AudioCallback(void* self, uint8_t* stream, int length) {
  static_cast<TDirectSoundSounder*>(self)->Play(stream, length);
}

void TDirectSoundSounder::Play(uint8_t* stream, int length) {
  std::lock_guard<std::mutex> lock(RingLock);
  // Counts the sample frames the device asked for, whether played or silent; for example, 4096
  // bytes of 16-bit stereo count 1024.
  Delivered.fetch_add(uint64_t(length / std::max(1, ChannelsCount * BitsCount / 8)));
  bool played = false;
  while (length > 0) {
    if (Filled == 0 || !IsPlaying) {
      // Ran dry: silence, never a replay of old segments.
      std::memset(stream, SilenceByte(), size_t(length));
      DryCallbacks.fetch_add(1);
      break;
    }
    const uint8_t* segment = Ring.data() + size_t(ReadSegment) * size_t(SegmentBytes);
    // A request may span several segments or end part-way through one; ReadOffset keeps the place
    // for the next callback.
    int piece = std::min(length, SegmentBytes - ReadOffset);
    std::memcpy(stream, segment + ReadOffset, size_t(piece));
    stream += piece;
    length -= piece;
    ReadOffset += piece;
    played = true;
    if (ReadOffset >= SegmentBytes) {
      ReadOffset = 0;
      ReadSegment = (ReadSegment + 1) % BuffersCount;
      --Filled;
      SegmentPlayed.notify_all();
    }
  }
  // Records the time of the last callback that delivered real sound, not silence.
  if (played) LastPlayed.store(SteadyMicroseconds());
}

void TDirectSoundSounder::Stop() {
  if (Device == 0) return;
  // The device lock (taken by SDL around the callback) comes before RingLock.
  SDL_PauseAudioDevice(Device, 1);
  std::lock_guard<std::mutex> lock(RingLock);
  IsPlaying = false;
  Filled = 0;
  ReadOffset = 0;
  // Discards every queued segment by moving the read position to the write position, so the next
  // Submit starts from an empty ring.
  ReadSegment = WriteSegment;
  SegmentPlayed.notify_all();
}

bool TDirectSoundSounder::Playing() const {
  std::lock_guard<std::mutex> lock(RingLock);
  return IsPlaying;
}

void TDirectSoundSounder::StartWatchdog() {
  WatchdogEnd.store(false);
  WatchdogCounter.store(1);
  Watchdog = std::thread([this] {
    std::unique_lock<std::mutex> lock(WatchdogLock);
    while (!WatchdogEnd.load()) {
      // Wakes every 50 ms, or at once when StopWatchdog sets the end flag.
      WatchdogWake.wait_for(lock, WatchdogTick, [this] { return WatchdogEnd.load(); });
      if (WatchdogEnd.load()) break;
      // Submit resets the counter to 1, so the first tick without a Submit spends it and the next
      // one stops playback: sound stops 50 to 100 ms after frames cease.
      if (WatchdogCounter.load() > 0)
        WatchdogCounter.fetch_sub(1);
      else if (Playing())
        Stop();
    }
  });
}

void TDirectSoundSounder::StopWatchdog() {
  if (!Watchdog.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(WatchdogLock);
    // The flag is set under WatchdogLock so the thread cannot miss it between its check and its
    // wait.
    WatchdogEnd.store(true);
  }
  WatchdogWake.notify_all();
  Watchdog.join();
}

void TDirectSoundSounder::SetFrequency(int32_t hz) {
  // Clamps the rate to the probed range; an unchanged value does not reopen the device.
  hz = std::clamp(hz, LowFrequency, HighFrequency);
  if (hz == FrequencyValue) return;
  FrequencyValue = hz;
  Apply();
}

void TDirectSoundSounder::SetBits(int32_t bits) {
  bits = std::min(bits, BitsLimit);
  // After capping at the limit, any value other than 8 or 16 becomes 8; for example, 24 with a
  // limit of 16 becomes 16, and 12 becomes 8.
  if (bits != 8 && bits != 16) bits = 8;
  if (bits == BitsCount) return;
  BitsCount = bits;
  Apply();
}

void TDirectSoundSounder::SetChannels(int32_t channels) {
  channels = std::min(channels, ChannelsLimit);
  if (channels != 1 && channels != 2) channels = 1;
  if (channels == ChannelsCount) return;
  ChannelsCount = channels;
  Apply();
}

// Volume affects only the conversion of later frames, so the device is not reopened.
void TDirectSoundSounder::SetVolume(int32_t volume) { VolumeValue = std::clamp(volume, -10000, 0); }

void TDirectSoundSounder::SetBuffers(int32_t count) {
  count = std::clamp(count, 3, 50);
  if (count == BuffersCount) return;
  BuffersCount = count;
  Apply();
}

void TDirectSoundSounder::SaveSettings(TQrWriter& writer) {
  writer.WriteBoolean("SoundEnabled", SoundEnabled);
  writer.WriteInteger("Frequency", FrequencyValue);
  writer.WriteInteger("BitsCount", BitsCount);
  writer.WriteInteger("ChannelsCount", ChannelsCount);
  writer.WriteInteger("Volume", VolumeValue);
  writer.WriteInteger("BuffersCount", BuffersCount);
}

void TDirectSoundSounder::LoadSettings(TQrReader& reader) {
  SoundEnabled = reader.ReadBoolean("SoundEnabled", SoundEnabled);
  FrequencyValue = std::clamp(reader.ReadInteger("Frequency", FrequencyValue), LowFrequency, HighFrequency);
  BitsCount = reader.ReadInteger("BitsCount", BitsCount);
  if (BitsCount != 8 && BitsCount != 16) BitsCount = 8;
  BitsCount = std::min(BitsCount, BitsLimit);
  ChannelsCount = std::clamp(reader.ReadInteger("ChannelsCount", ChannelsCount), 1, std::max(1, ChannelsLimit));
  VolumeValue = reader.ReadInteger("Volume", VolumeValue);
  if (VolumeValue > 0 || VolumeValue < -10000) VolumeValue = 0;
  BuffersCount = reader.ReadInteger("BuffersCount", BuffersCount);
  // Stored values out of range are reset rather than clamped; for example, a stored BuffersCount
  // of 60 becomes 3 here, while SetBuffers(60) gives 50.
  if (BuffersCount < 3 || BuffersCount > 50) BuffersCount = 3;
  // Apply runs once, after every value is read, and opens the device with the loaded format.
  Apply();
}

void RegisterDesktopSounders() {
  // Between the silent and the recording output.
  static TSounderRegistration<TDirectSoundSounder> registration("TDirectSoundSounder", 1);
}
