/*
 * Checks picture encoding to BMP, capture of the display into a picture of a given size, numbering
 * of capture files, and writing mixed sound frames to a WAV file. Header fields are read at fixed
 * offsets with a little-endian helper. Each test works in a fresh per-process folder under the
 * temporary directory and removes it at the end. The wave tests expect the file to appear only
 * after Close, and a writer dropped without Close to leave nothing behind.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "computer/computer.h"
#include "framework/errors.h"
#include "framework/stream.h"
#include "output/draw_device.h"
#include "output/picture_file.h"
#include "output/sound_device.h"
#include "output/wave_file_writer.h"

namespace {

// Removing first makes the folder start empty, even if an earlier process with the same id left
// files in it.
std::filesystem::path TempFolder(const char* name) {
  auto folder = std::filesystem::temp_directory_path() / (std::string("varnix_") + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The top byte is widened before shifting so bit 31 ends up in an unsigned value rather than a
// signed int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Only the class name is supplied; the sound device used below comes from TComputer.
class TRecordingMachine : public TComputer {
 public:
  const char* ClassName() const override { return "TRecordingMachine"; }
};

}  // namespace

TEST(PictureFile, EightBitBitmapWithColourTable) {
  TEmSurface picture;
  picture.SetSize(3, 2, 8);
  picture.Palette[5] = 0x112233;
  picture.SetPixel(0, 0, 5);  // top-left, stored in the last row
  picture.SetPixel(2, 1, 7);
  std::vector<uint8_t> b = EncodeBmp(picture);
  // A 14-byte file header, a 40-byte info header, 256 four-byte colour table entries, and two rows
  // of three pixels each padded to four bytes.
  ASSERT_EQ(b.size(), 14u + 40 + 1024 + 2 * 4);
  EXPECT_EQ(b[0], 'B');
  // Offset 2 holds the file size, 10 the pixel data offset, 18 and 22 width and height, 28 the
  // bits per pixel.
  EXPECT_EQ(Le32(b, 2), b.size());
  EXPECT_EQ(Le32(b, 10), 14u + 40 + 1024);
  EXPECT_EQ(Le32(b, 18), 3u);
  EXPECT_EQ(Le32(b, 22), 2u);
  EXPECT_EQ(b[28], 8);
  EXPECT_EQ(Le32(b, 54 + 5 * 4), 0x112233u);  // B, G, R, 0
  const size_t pixels = 14 + 40 + 1024;
  EXPECT_EQ(b[pixels + 2], 7);      // bottom row first
  EXPECT_EQ(b[pixels + 4 + 0], 5);  // then the top row
  EXPECT_EQ(b[pixels + 3], 0);      // row padding

  TEmSurface wide;
  wide.SetSize(2, 1, 32);
  wide.SetPixel(1, 0, 0xABCDEF);
  std::vector<uint8_t> w = EncodeBmp(wide);
  // At 32 bits there is no colour table and rows need no padding: 2 pixels times 4 bytes.
  EXPECT_EQ(w.size(), 14u + 40 + 8);
  EXPECT_EQ(w[28], 32);
  EXPECT_EQ(Le32(w, 54 + 4), 0xABCDEFu);

  TEmSurface empty;
  // A surface that was never sized has nothing to encode, so both encoders must throw.
  EXPECT_THROW(EncodeBmp(empty), EEmulatorError);
  EXPECT_THROW(EncodePng(empty), EEmulatorError);
}

TEST(PictureFile, CaptureKeepsBlackMarginsAndCuts) {
  TDrawDevice display(nullptr, "Display");
  TEmSurface& screen = *display.MainSurface();
  screen.SetSize(256, 192, 8);
  screen.Fill(3);
  screen.Palette[3] = 0x00FF00;
  TEmSurface picture;
  // The 256 by 192 screen goes to the top-left of a 512 by 384 picture; the rest is index 0, and
  // the palette is copied along.
  CapturePicture(display, 512, 384, picture);
  EXPECT_EQ(picture.GetPixel(255, 191), 3u);
  EXPECT_EQ(picture.GetPixel(256, 0), 0u);
  EXPECT_EQ(picture.GetPixel(0, 383), 0u);
  EXPECT_EQ(picture.Palette[3], 0x00FF00u);
  // A smaller target keeps only the screen's top-left 10 by 10 corner.
  CapturePicture(display, 10, 10, picture);
  EXPECT_EQ(picture.Width(), 10);
  EXPECT_EQ(picture.GetPixel(9, 9), 3u);
}

TEST(PictureFile, NumberedNamesFillGaps) {
  auto folder = TempFolder("captures");
  WriteWholeFile((folder / "00000000.bmp").string(), "x", 1);
  WriteWholeFile((folder / "00000002.bmp").string(), "x", 1);
  // The lowest free number is taken, even when a higher one exists.
  std::string first = NextCaptureFileName(folder.string());
  EXPECT_EQ(first, (folder / "00000001.bmp").string());
  WriteWholeFile(first, "x", 1);
  // A trailing slash must not change the result; with 0, 1 and 2 taken, 3 is next.
  EXPECT_EQ(NextCaptureFileName(folder.string() + "/"), (folder / "00000003.bmp").string());
  std::filesystem::remove_all(folder);
}

TEST(WaveFile, StereoFramesAverageIntoMonoAndSecondsAddUp) {
  auto folder = TempFolder("wave");
  TRecordingMachine machine;
  TSoundDevice& sound = *machine.Sound();
  // Fifty frames of 882 samples make one second at 44100 Hz.
  sound.Setup(44100, 882);
  sound.AddBuffer("L", "L")->Fill(65535);
  sound.AddBuffer("R", "R")->Fill(0);
  // Buffers 0 and 1 are the primaries, so the added L and R are 2 and 3; channel 1 sends to the
  // left only, channel 2 to the right only.
  sound.Buffer(2).SetChannel(1);
  sound.Buffer(3).SetChannel(2);
  std::string path = (folder / "one_second.wav").string();
  {
    TWaveFileWriter writer(path, 44100, 16, 1);
    for (int frame = 0; frame < 50; ++frame) {
      sound.Mix(true);
      sound.PrimaryLeft().Set(0, 65535);  // left 65535, right 0 in the first sample
      sound.PrimaryRight().Set(0, 0);
      writer.WriteFrame(sound);
    }
    // Samples are counted per output frame of one channel: 50 times 882.
    EXPECT_EQ(writer.SamplesWritten(), 44100);
    EXPECT_FALSE(std::filesystem::exists(path));  // appears only when complete
    writer.Close();
  }
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  // A 44-byte header and 44100 mono samples of two bytes each.
  ASSERT_EQ(bytes.size(), 44u + 88200);
  EXPECT_EQ(Le32(bytes, 40), 88200u);  // the data chunk's size
  EXPECT_EQ(int16_t(bytes[44] | bytes[45] << 8), -1);  // (65535 + 0) div 2 - 32768
  std::filesystem::remove_all(folder);
}

TEST(WaveFile, UnwritablePlacesAndAbandonedFiles) {
  // The folder does not exist, so the constructor must throw.
  EXPECT_THROW(TWaveFileWriter("/nonexistent-folder/x.wav", 11025, 8, 1), EEmulatorError);
  auto folder = TempFolder("abandoned");
  std::string path = (folder / "x.wav").string();
  {
    TWaveFileWriter writer(path, 11025, 8, 2);
    int32_t samples[2] = {0, 65535};
    // The writer goes out of scope without Close.
    writer.WriteSamples(samples, samples, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_empty(folder));  // no temporary file left either
  std::filesystem::remove_all(folder);
}
