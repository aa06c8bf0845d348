// The Vector-06C's floppy controller and sound chips as programs reach them
// through the ports.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "chips/floppy/kr1818vg93.h"
#include "tests/machines/vector06c/vector06c_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t ImageSize = 839680;  // 2 sides x 82 tracks x 5 sectors x 1024 bytes

// The byte of the test image at an offset.
uint8_t ImageByte(int32_t offset) { return static_cast<uint8_t>(offset * 13 + offset / 1024); }

class Vector06CFloppy : public testing::Test {
 protected:
  void SetUp() override {
    Dir = UniqueTempDir("vector_fdc");
    Image = Dir + "disk.fdd";
    std::vector<uint8_t> bytes(ImageSize);
    for (int32_t i = 0; i < ImageSize; ++i) bytes[static_cast<size_t>(i)] = ImageByte(i);
    WriteWholeFile(Image, bytes.data(), bytes.size());
    const TDiskGeometry g = V.Machine->GetDiskGeometry(ImageSize);
    V.Machine->FDC()->LoadDisk(0, Image, g.BytesPerSector, g.Sides, g.TracksPerSide, g.SectorsPerTrack);
  }
  void TearDown() override { fs::remove_all(Dir); }
  // Runs until the program stops at its HLT, at most two seconds.
  void RunToHalt(uint16_t halt) {
    for (int frame = 0; frame < 100 && V.Cpu().PC != halt + 1; ++frame) V.Frame();
    ASSERT_EQ(V.Cpu().PC, halt + 1) << "the program did not finish";
  }

  std::string Dir, Image;
  TBareVector V;
};

}  // namespace

TEST_F(Vector06CFloppy, RestoreAndReadSectorThroughPorts1BAnd18) {
  V.Load({
      0xF3, 0x3E, 0x04, 0xD3, 0x1C,  // side 0, motor on
      0x3E, 0x08, 0xD3, 0x1B,        // RESTORE
      0xDB, 0x1B, 0x0F, 0xDA, 0x09, 0x01,  // wait while busy
      0x3E, 0x03, 0xD3, 0x19,        // sector 3
      0x3E, 0x80, 0xD3, 0x1B,        // READ SECTOR
      0x21, 0x00, 0x20,              // LXI H,2000h
      0xDB, 0x1B, 0x0F, 0xD2, 0x2B, 0x01,  // busy gone: done
      0x0F, 0xD2, 0x1A, 0x01,              // no data request: ask again
      0xDB, 0x18, 0x77, 0x23, 0xC3, 0x1A, 0x01,  // IN 18h into (HL)
      0x22, 0x00, 0x30,              // SHLD 3000h
      0xDB, 0x1B, 0x32, 0x02, 0x30,  // the final status at 3002h
      0x76,                          // HLT at 0133h
  });
  RunToHalt(0x0133);
  const TMemory& ram = *V.Machine->Memory();
  EXPECT_EQ(ram.GetByte(0x3000) | ram.GetByte(0x3001) << 8, 0x2000 + 1024) << "one sector of bytes";
  EXPECT_EQ(ram.GetByte(0x3002) & 0x1C, 0) << "no record-not-found, CRC or lost-data bit";
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(ram.GetByte(0x2000 + i), ImageByte(2 * 1024 + i)) << i;
}

TEST_F(Vector06CFloppy, AWrittenSectorReachesTheImageAfterEject) {
  V.Machine->FDC()->Disk(0).WriteProtected = false;
  for (int32_t i = 0; i < 1024; ++i) V.Machine->Memory()->SetByte(0x4000 + i, static_cast<uint8_t>(0xA5 ^ i));
  V.Load({
      0xF3, 0x3E, 0x04, 0xD3, 0x1C,        // side 0, motor on
      0x3E, 0x02, 0xD3, 0x19,              // sector 2
      0x3E, 0xA0, 0xD3, 0x1B,              // WRITE SECTOR
      0x21, 0x00, 0x40,                    // LXI H,4000h
      0xDB, 0x1B, 0x0F, 0xD2, 0x21, 0x01,  // busy gone: done
      0x0F, 0xD2, 0x10, 0x01,              // no data request: ask again
      0x7E, 0xD3, 0x18, 0x23, 0xC3, 0x10, 0x01,  // (HL) to OUT 18h
      0x22, 0x00, 0x30,                    // SHLD 3000h
      0xDB, 0x1B, 0x32, 0x02, 0x30,        // the final status at 3002h
      0x76,                                // HLT at 0129h
  });
  RunToHalt(0x0129);
  const TMemory& ram = *V.Machine->Memory();
  EXPECT_EQ(ram.GetByte(0x3000) | ram.GetByte(0x3001) << 8, 0x4000 + 1024);
  EXPECT_EQ(ram.GetByte(0x3002) & 0x5C, 0) << "no protect, not-found, CRC or lost-data bit";
  V.Machine->FDC()->EjectDisk(0);
  const std::vector<uint8_t> image = ReadWholeFile(Image);
  ASSERT_EQ(image.size(), static_cast<size_t>(ImageSize));
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(image[static_cast<size_t>(1024 + i)], static_cast<uint8_t>(0xA5 ^ i)) << i;
  EXPECT_EQ(image[0], ImageByte(0)) << "the sector before is untouched";
  EXPECT_EQ(image[2048], ImageByte(2048)) << "the sector after is untouched";
}

namespace {

// The mean pitch of a recording: rising crossings of the mean level over
// the last `seconds` of the file.
double Pitch(const std::string& path, double seconds) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  if (!file) return 0;
  std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
  sf_read_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  std::vector<double> mono;
  for (size_t i = 0; i + static_cast<size_t>(info.channels) <= samples.size(); i += static_cast<size_t>(info.channels))
    mono.push_back(samples[i]);
  const size_t count = std::min(mono.size(), static_cast<size_t>(seconds * info.samplerate));
  const std::vector<double> tail(mono.end() - static_cast<std::ptrdiff_t>(count), mono.end());
  double mean = 0;
  for (double s : tail) mean += s;
  mean /= std::max<size_t>(tail.size(), 1);
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = 1; i < tail.size(); ++i)
    if (tail[i - 1] < mean && tail[i] >= mean) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(info.samplerate) / static_cast<double>(last - first);
}

}  // namespace

TEST(Vector06CSound, TimerAndAYTonesAtTheProgrammedPitch) {
  const std::string dir = UniqueTempDir("vector_sound");
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Program;
    double Hertz;
  };
  const TCase cases[] = {
      // Counter 0, mode 3, count 1500: 1 500 000 / 1500 Hz.
      {"timer", {0xF3, 0x3E, 0x36, 0xD3, 0x08, 0x3E, 0xDC, 0xD3, 0x0B, 0x3E, 0x05, 0xD3, 0x0B, 0x76, 0xC3, 0x0D, 0x01},
       1000.0},
      // Tone A period 111 (R1 R0), tone A alone (R7 = 3Eh), volume 15 (R8):
      // 1 773 400 / 16 / 111 Hz.
      {"ay",
       {0xF3, 0x3E, 0x00, 0xD3, 0x15, 0x3E, 0x6F, 0xD3, 0x14, 0x3E, 0x01, 0xD3, 0x15, 0x3E, 0x00, 0xD3, 0x14,
        0x3E, 0x07, 0xD3, 0x15, 0x3E, 0x3E, 0xD3, 0x14, 0x3E, 0x08, 0xD3, 0x15, 0x3E, 0x0F, 0xD3, 0x14,
        0x76, 0xC3, 0x21, 0x01},
       1773400.0 / 16 / 111},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string program = dir + c.Name + ".vec", wav = dir + c.Name + ".wav";
    WriteWholeFile(program, c.Program.data(), c.Program.size());
    const TRunResult run =
        RunVarnix("--home " + dir + "home --machine Vector/Vector06C.cfg --open " + program + " --frames 100 --wav " + wav);
    ASSERT_EQ(run.Code, 0) << run.Output;
    const double pitch = Pitch(wav, 1.0);
    EXPECT_NEAR(pitch, c.Hertz, c.Hertz * 0.02) << "measured " << pitch << " Hz";
  }
  fs::remove_all(dir);
}
