/*
 * Loads and saves the tape as PCM WAVE, one sample per bit. Loading first checks the RIFF layout
 * by hand, then reads the samples through libsndfile. Its view of the file must agree with that
 * layout before the first channel is turned into bits, most significant first. Saving hands
 * libsndfile callbacks over the exporter's stream, writes each bit as one 16-bit mono sample of
 * HighSample or LowSample, and then commits.
 */
#include <sndfile.h>

#include <cstring>
#include <vector>

#include "chips/tape/tape.h"
#include "chips/tape/tape_files.h"
#include "framework/errors.h"
#include "framework/stream.h"

namespace {
// Levels written for 1 and 0: 10 000 above and below the centre line.
constexpr short HighSample = 10000;
constexpr short LowSample = -10000;

// Values from the format chunk and the size of the first data chunk; DataSize stays -1 until a
// data chunk is found.
struct TWaveLayout {
  uint16_t Tag = 0, Channels = 0, Bits = 0;
  uint32_t Rate = 0;
  int64_t DataSize = -1;
};

// The top byte is widened before its shift so the 24-bit shift stays unsigned; bytes 10 00 00 00
// read as 16.
uint32_t LittleEndian32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t LittleEndian16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Walks the RIFF chunks; every chunk must lie inside the file (a missing pad
// byte after the last one is tolerated).
TWaveLayout ReadLayout(TStream& stream, const std::string& name) {
  const int64_t size = stream.Size();
  uint8_t head[12];
  stream.Seek(0);
  if (size < 12 || stream.Read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    throw EEmulatorError("Not a WAVE file: " + name);
  TWaveLayout layout;
  bool have_format = false;
  for (int64_t pos = 12; pos + 8 <= size;) {
    uint8_t chunk[8];
    stream.Seek(pos);
    stream.ReadBuffer(chunk, 8);
    // Widened to 64 bits, so body + length cannot overflow even for a length near 4 GiB.
    const int64_t length = LittleEndian32(chunk + 4);
    const int64_t body = pos + 8;
    // The check uses the unpadded length, so an odd last chunk may end exactly at the file's end;
    // the next pos then passes size and the loop stops.
    if (body + length > size) throw EEmulatorError("A WAVE chunk runs past the end of the file: " + name);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16) throw EEmulatorError("The WAVE format chunk is too short: " + name);
      uint8_t format[16];
      stream.ReadBuffer(format, 16);
      layout.Tag = LittleEndian16(format);
      layout.Channels = LittleEndian16(format + 2);
      layout.Rate = LittleEndian32(format + 4);
      layout.Bits = LittleEndian16(format + 14);
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && layout.DataSize < 0) {
      layout.DataSize = length;
    }
    // Chunks start on even offsets: a 3-byte chunk whose body starts at 20 puts the next header at
    // 24.
    pos = body + length + (length & 1);
  }
  if (!have_format || layout.DataSize < 0) throw EEmulatorError("The WAVE file has no format or no data: " + name);
  // Tag 1 is the PCM format code; the rate must also fit the int sample rate that libsndfile uses.
  if (layout.Tag != 1 || (layout.Bits != 8 && layout.Bits != 16) || layout.Channels == 0 || layout.Rate == 0 ||
      layout.Rate > 0x7FFFFFFF)
    throw EEmulatorError("Only 8- and 16-bit PCM WAVE files can be loaded: " + name);
  return layout;
}

struct TSoundFile {
  SNDFILE* File = nullptr;
  ~TSoundFile() {
    if (File) sf_close(File);
  }
};

// libsndfile over a stream, so the exporter writes through its safe file.
sf_count_t StreamLength(void* user) { return static_cast<TStream*>(user)->Size(); }
// Failures are reported back to the library as short counts, never thrown through it.
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  auto* stream = static_cast<TStream*>(user);
  try {
    const int64_t base = whence == SEEK_CUR ? stream->Position() : whence == SEEK_END ? stream->Size() : 0;
    stream->Seek(base + offset);
  } catch (const std::exception&) {
    return -1;
  }
  return stream->Position();
}
sf_count_t StreamRead(void* buffer, sf_count_t count, void* user) {
  return sf_count_t(static_cast<TStream*>(user)->Read(buffer, size_t(count)));
}
sf_count_t StreamWrite(const void* buffer, sf_count_t count, void* user) {
  try {
    static_cast<TStream*>(user)->Write(buffer, size_t(count));
  } catch (const std::exception&) {
    return 0;
  }
  return count;
}
sf_count_t StreamTell(void* user) { return static_cast<TStream*>(user)->Position(); }
}  // namespace

void TImporterTapeWAV::Import(TDocumentContext& context) {
  TTape* tape = MachineTape(context);
  if (!tape) throw EEmulatorError("The machine has no tape recorder");
  const TWaveLayout layout = ReadLayout(Stream(), FileName());

  SF_INFO info{};
  TSoundFile sound;
  // libsndfile opens the file by its name, apart from the stream that ReadLayout checked; the
  // tests below compare what it reports with that layout.
  sound.File = sf_open(FileName().c_str(), SFM_READ, &info);
  if (!sound.File) throw EEmulatorError("Cannot read the WAVE file " + FileName() + ": " + sf_strerror(nullptr));
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || (subtype != SF_FORMAT_PCM_U8 && subtype != SF_FORMAT_PCM_16) ||
      info.channels != layout.Channels || info.samplerate <= 0 || info.frames < 0)
    throw EEmulatorError("Only 8- and 16-bit PCM WAVE files can be loaded: " + FileName());
  if (info.frames > TTape::MaxLength) throw EEmulatorError("The WAVE file is too long: " + FileName());
  // For 1 000 stereo 16-bit frames that is 4 000 bytes, which must fit inside the data chunk.
  if (info.frames * info.channels * (layout.Bits / 8) > layout.DataSize)
    throw EEmulatorError("The WAVE data runs past its chunk: " + FileName());

  // One bit per frame; of a stereo or multi-channel file only the first channel counts.
  const bool eight_bit = subtype == SF_FORMAT_PCM_U8;
  // Rounded up: 10 frames need 2 bytes.
  std::vector<uint8_t> bits(size_t((info.frames + 7) / 8), 0);
  std::vector<short> block(size_t(4096) * size_t(info.channels));
  int64_t done = 0;
  while (done < info.frames) {
    const sf_count_t got = sf_readf_short(sound.File, block.data(), 4096);
    // On a short or failed read the loop stops, and only the bits read so far, counted in done,
    // reach the tape.
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got && done < info.frames; ++i, ++done) {
      const short sample = block[size_t(i) * size_t(info.channels)];
      // 8-bit: unsigned value above 126; 16-bit: at most one step below the centre.
      const bool level = eight_bit ? sample > -512 : sample >= -1;
      // libsndfile scales unsigned 8-bit values to (v − 128) × 256, so 127 gives -256 and reads
      // high while 126 gives -512 and reads low. Frame 9 sets mask 0x40 in byte 1.
      if (level) bits[size_t(done >> 3)] |= uint8_t(0x80 >> (done & 7));
    }
  }
  tape->SampleRate = info.samplerate;
  tape->LoadBits(std::move(bits), done);
}

void TExporterTapeWAV::Export(TDocumentContext& context) {
  TTape* tape = MachineTape(context);
  if (!tape) throw EEmulatorError("The machine has no tape recorder");
  SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  SF_INFO info{};
  // A tape with no rate yet is saved at 44 100 samples per second.
  info.samplerate = tape->SampleRate > 0 ? tape->SampleRate : 44100;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  {
    TSoundFile sound;
    sound.File = sf_open_virtual(&io, SFM_WRITE, &info, &Stream());
    if (!sound.File) throw EEmulatorError("Cannot write the WAVE file " + FileName() + ": " + sf_strerror(nullptr));
    std::vector<short> block;
    block.reserve(4096);
    for (int64_t i = 0; i < tape->Length; ++i) {
      block.push_back(tape->Bit(i) ? HighSample : LowSample);
      // A block is flushed when it is full or after the last bit; an empty tape writes no samples,
      // only the header that libsndfile adds.
      if (block.size() == 4096 || i + 1 == tape->Length) {
        if (sf_write_short(sound.File, block.data(), sf_count_t(block.size())) != sf_count_t(block.size()))
          throw EEmulatorError("Cannot write the WAVE file " + FileName() + ": " + sf_strerror(sound.File));
        block.clear();
      }
    }
  }
  Commit();
}
