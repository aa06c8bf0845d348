// 128 BASIC's PLAY sounds through the AY: its tone channels change level
// at the note's frequency while the speaker stays silent.
#include <gtest/gtest.h>

#include "output/sound_buffer.h"
#include "output/sound_device.h"
#include "tests/machines/spectrum/zx_test_support.h"

namespace {
// Level changes in the buffers whose names begin with the prefix, over frames.
int CountEdges(TZXBench& bench, const std::string& prefix, int frames) {
  int edges = 0;
  TSoundDevice& sound = *bench.Machine->Sound();
  std::vector<int32_t> last(size_t(sound.BufferCount()), -1);
  for (int frame = 0; frame < frames; ++frame) {
    bench.Run(1);
    for (int b = 0; b < sound.BufferCount(); ++b) {
      const TSoundBuffer& buffer = sound.Buffer(b);
      if (buffer.Name().rfind(prefix, 0) != 0) continue;
      for (int i = 0; i < buffer.Count(); ++i) {
        int32_t v = buffer.Get(i);
        if (last[size_t(b)] >= 0 && v != last[size_t(b)]) ++edges;
        last[size_t(b)] = v;
      }
    }
  }
  return edges;
}
}  // namespace

TEST(ZXAyMusic, PlayInBasic128SoundsThroughTheChip) {
  TZXBench bench("ZX/Spectrum128.cfg");
  ASSERT_NE(bench.Machine, nullptr);
  bench.Run(150);
  bench.Tap(40);      // cursor down to "128 BASIC" in the start menu
  bench.Type("\n");
  bench.Run(50);
  bench.Type("PLAY ");
  bench.Tap('P', CtrlKey);  // "
  bench.Type("CCCCCCCC");
  bench.Tap('P', CtrlKey);
  EXPECT_EQ(CountEdges(bench, "SBufferNameAY", 20), 0) << "silent before the program runs";
  bench.Type("\n");
  int edges = CountEdges(bench, "SBufferNameAY", 50);
  // Middle C is about 262 Hz: some 500 level changes a second on its channel.
  EXPECT_GT(edges, 200) << "the notes sound through the AY";
}
