#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chips/sound/speaker.h"
#include "cpu/z80/zilog80.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "output/draw_device.h"
#include "output/sound_buffer.h"
#include "tests/machines/spectrum/zx_test_support.h"

TEST(ZXSpectrum48, BootsToTheCopyrightLine) {
  TZXBench bench("ZX/Spectrum48.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  EXPECT_EQ(bench.Machine->FrameTacts(), 69888);
  bench.Run(150);
  auto lines = bench.Machine->ScreenText();
  EXPECT_EQ(lines[23], "\xC2\xA9 1982 Sinclair Research Ltd") << JoinLines(lines);
}

TEST(ZXSpectrum48, PrintsTheSumOfTwoAndTwo) {
  TZXBench bench("ZX/Spectrum48.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(150);
  bench.Tap('P');  // PRINT in K mode
  bench.Type("2");
  bench.Tap(187, ShiftKey);  // '+' from the host's = + key
  bench.Type("2\n");
  bench.Run(20);
  auto lines = bench.Machine->ScreenText();
  EXPECT_EQ(lines[0], "4") << JoinLines(lines);
  EXPECT_TRUE(HasLine(lines, "0 OK, 0:1")) << JoinLines(lines);
}

TEST(ZXSpectrum48, BeepPlaysConcertA) {
  TZXBench bench("ZX/Spectrum48.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(150);
  // BEEP is SYMBOL SHIFT + Z in extended mode (both shifts together).
  uint16_t shift = 16;
  bench.Machine->KeyDown(shift, ShiftKey | CtrlKey);
  bench.Run(4);
  bench.Machine->KeyUp(shift, 0);
  bench.Run(4);
  bench.Tap('Z', CtrlKey);
  bench.Type("1");
  bench.Tap('N', CtrlKey);  // ','
  bench.Type("9");
  uint16_t enter = 13;
  bench.Machine->KeyDown(enter, 0);
  // Collect the speaker's samples over the second the tone lasts.
  std::vector<int32_t> samples;
  TSoundBuffer& buffer = *bench.Machine->Speaker()->Buffer();
  for (int frame = 0; frame < 60; ++frame) {
    bench.Run(1);
    if (frame == 3) bench.Machine->KeyUp(enter, 0);
    for (int32_t i = 0; i < buffer.Count(); ++i) samples.push_back(buffer.Get(i));
  }
  std::vector<size_t> rises;
  for (size_t i = 1; i < samples.size(); ++i)
    if (samples[i] > 32767 && samples[i - 1] <= 32767) rises.push_back(i);
  ASSERT_GT(rises.size(), 100u) << "no tone";
  // The periods of the steady part of the tone.
  const double period = double(rises[rises.size() - 11] - rises[10]) / double(rises.size() - 21);
  const double hz = 44100.0 / period;
  EXPECT_NEAR(hz, 440.0, 440.0 * 0.02);
}

namespace {

struct TRunResult {
  std::vector<uint8_t> Memory;
  std::vector<uint8_t> Picture;
  uint16_t PC;
  int64_t Tacts;
};

TRunResult RunAndRecord(TZXBench& bench, int frames) {
  bench.Run(frames);
  TZXSpectrum48& m = *bench.Machine;
  TRunResult r;
  r.Memory.assign(m.Memory()->Data(), m.Memory()->Data() + m.Memory()->Size());
  const TEmSurface& s = *m.Display()->MainSurface();
  for (int32_t y = 0; y < s.Height(); ++y) r.Picture.insert(r.Picture.end(), s.ScanLine(y), s.ScanLine(y) + s.Width());
  r.PC = m.Processor()->PC;
  r.Tacts = m.Processor()->TotalTacts();
  return r;
}

}  // namespace

// A running 48K saved into a text or binary document and loaded back
// continues exactly as it would have without the round trip.
TEST(ZXSpectrum48, StateRoundTripContinuesIdentically) {
  for (bool binary : {false, true}) {
    TZXBench bench("ZX/Spectrum48.cfg");
    ASSERT_NE(bench.Machine, nullptr);
    bench.Run(150);
    bench.Type("10 ");  // a line being edited, so the screen and memory keep changing
    uint16_t key = 'P';
    bench.Machine->KeyDown(key, 0);  // a key held across the save
    bench.Run(1);
    TMemoryStream stream;
    if (binary) {
      TQrBinaryWriter writer(&stream);
      bench.Machine->SaveState(writer);
    } else {
      TQrTextWriter writer(&stream);
      bench.Machine->SaveState(writer);
    }
    const TRunResult expected = RunAndRecord(bench, 60);
    bench.Machine->Memory()->Clear();  // prove the document brings everything back
    bench.Machine->Processor()->SetPC(0);
    stream.Seek(0);
    if (binary) {
      TQrGroupBinaryReader reader(&stream);
      bench.Machine->LoadState(reader);
    } else {
      TQrGroupTextReader reader(&stream);
      bench.Machine->LoadState(reader);
    }
    const TRunResult actual = RunAndRecord(bench, 60);
    EXPECT_EQ(actual.PC, expected.PC) << (binary ? "binary" : "text");
    EXPECT_EQ(actual.Tacts, expected.Tacts);
    EXPECT_TRUE(actual.Memory == expected.Memory);
    EXPECT_TRUE(actual.Picture == expected.Picture);
  }
}

// Step mode runs the same instructions in slices: the machine ends up where
// whole frames take it.
TEST(ZXSpectrum48, SlicesRunLikeWholeFrames) {
  TZXBench whole("ZX/Spectrum48.cfg");
  TZXBench sliced("ZX/Spectrum48.cfg");
  ASSERT_NE(whole.Machine, nullptr);
  ASSERT_NE(sliced.Machine, nullptr);
  const TRunResult expected = RunAndRecord(whole, 120);
  TZXSpectrum48& m = *sliced.Machine;
  while (m.Processor()->TotalTacts() < expected.Tacts) {
    m.RunFrame(3001);
    m.EndFrame();
  }
  const TRunResult actual = RunAndRecord(sliced, 0);
  EXPECT_EQ(actual.Tacts, expected.Tacts);
  EXPECT_EQ(actual.PC, expected.PC);
  EXPECT_TRUE(actual.Memory == expected.Memory);
  EXPECT_TRUE(actual.Picture == expected.Picture);
}
