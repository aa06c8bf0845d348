/*
 * Writes a PCM WAVE file through libsndfile's virtual I/O, so libsndfile's length, seek, read,
 * write and tell calls go to a TSafeFileStream through the callbacks below. Samples arrive
 * unsigned in 0..65535, are turned into signed 16-bit values and interleaved for stereo, and
 * libsndfile stores them as 16-bit or unsigned 8-bit PCM. Close finishes the file with sf_close
 * and then calls Commit on the stream. The destructor only closes libsndfile and never commits.
 */
#include "output/wave_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "framework/errors.h"
#include "framework/stream.h"
#include "output/sound_device.h"

namespace {

// The user pointer is the stream given to sf_open_virtual.
TStream& Of(void* user) { return *static_cast<TStream*>(user); }

sf_count_t Length(void* user) { return Of(user).Size(); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  TStream& s = Of(user);
  // Makes the offset absolute: SEEK_SET counts from 0, SEEK_CUR from the position, SEEK_END from
  // the size; the new position is returned.
  sf_count_t base = whence == SEEK_CUR ? s.Position() : whence == SEEK_END ? s.Size() : 0;
  s.Seek(base + offset);
  return s.Position();
}

sf_count_t Read(void* buffer, sf_count_t count, void* user) {
  return static_cast<sf_count_t>(Of(user).Read(buffer, static_cast<size_t>(count)));
}

sf_count_t Write(const void* buffer, sf_count_t count, void* user) {
  // A stream error is reported to libsndfile as zero bytes written rather than letting the
  // exception pass through the C library.
  try {
    Of(user).Write(buffer, static_cast<size_t>(count));
    return count;
  } catch (const EEmulatorError&) {
    return 0;
  }
}

sf_count_t Tell(void* user) { return Of(user).Position(); }

SF_VIRTUAL_IO StreamIo = {Length, Seek, Read, Write, Tell};

// Example: 32768 maps to 0, 0 to -32768, and 65535 or anything above (70000) to 32767.
int16_t ToSigned(int32_t sample) { return static_cast<int16_t>(std::clamp(sample, 0, 65535) - 32768); }

}  // namespace

TWaveFileWriter::TWaveFileWriter(const std::string& path, int32_t sample_rate, int32_t bits, int32_t channels)
    : ChannelCount(channels == 2 ? 2 : 1) {
  if (sample_rate <= 0) throw EEmulatorError("Cannot create WAVE file " + path + ": no sample rate");
  Stream = std::make_unique<TSafeFileStream>(path);
  SF_INFO info{};
  info.samplerate = sample_rate;
  info.channels = ChannelCount;
  // Any bit count other than 16 gives unsigned 8-bit PCM.
  info.format = SF_FORMAT_WAV | (bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
  File = sf_open_virtual(&StreamIo, SFM_WRITE, &info, Stream.get());
  // With a null handle, sf_strerror reports why the open failed.
  if (!File) throw EEmulatorError("Cannot create WAVE file " + path + ": " + sf_strerror(nullptr));
}

TWaveFileWriter::~TWaveFileWriter() {
  if (File) sf_close(File);
}

void TWaveFileWriter::WriteSamples(const int32_t* left, const int32_t* right, int32_t count) {
  if (!File) throw EEmulatorError("The WAVE file is closed");
  if (count <= 0) return;
  // Count frames of ChannelCount interleaved samples each.
  std::vector<int16_t> frames(static_cast<size_t>(count) * static_cast<size_t>(ChannelCount));
  for (int32_t i = 0; i < count; ++i) {
    if (ChannelCount == 2) {
      frames[2 * size_t(i)] = ToSigned(left[i]);
      frames[2 * size_t(i) + 1] = ToSigned(right[i]);
    } else {
      frames[size_t(i)] = ToSigned(left[i]);
    }
  }
  // sf_writef_short counts frames, not samples, so it is compared with count.
  if (sf_writef_short(File, frames.data(), count) != count)
    throw EEmulatorError("Cannot write WAVE file " + Stream->TargetPath() + ": " + sf_strerror(File));
  Written += count;
}

void TWaveFileWriter::WriteFrame(const TSoundDevice& sound) {
  const int32_t n = sound.FrameSamples();
  if (n <= 0) return;
  const int32_t* left = sound.PrimaryLeft().Data();
  const int32_t* right = sound.PrimaryRight().Data();
  if (ChannelCount == 2) {
    // A mono mix in a stereo file writes the left primary to both sides.
    WriteSamples(left, sound.Stereo() ? right : left, n);
  } else if (sound.Stereo()) {
    std::vector<int32_t> mono(static_cast<size_t>(n));
    // Example: 30000 and 40000 average to 35000.
    for (int32_t i = 0; i < n; ++i) mono[size_t(i)] = (left[i] + right[i]) / 2;
    WriteSamples(mono.data(), nullptr, n);
  } else {
    WriteSamples(left, nullptr, n);
  }
}

void TWaveFileWriter::Close() {
  if (!File) return;
  int result = sf_close(File);
  // File is cleared before any throw, so a later Close or the destructor does not close it twice;
  // Commit runs only after a successful close.
  File = nullptr;
  if (result != 0) throw EEmulatorError("Cannot write WAVE file " + Stream->TargetPath() + ": " + sf_error_number(result));
  Stream->Commit();
}
