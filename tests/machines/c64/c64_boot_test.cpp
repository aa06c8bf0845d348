// Both firmware sets boot to their prompts, blink the cursor and answer a
// typed line, read back as screen text.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/machines/c64/c64_test_support.h"

namespace {

// The index of the line that, without its leading blanks or logo, is the text.
int FindLineEndingWith(const std::vector<std::string>& lines, const std::string& text) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < text.size() || line.compare(line.size() - text.size(), text.size(), text) != 0) continue;
    const std::string before = line.substr(0, line.size() - text.size());
    if (before.empty() || before.back() == ' ') return static_cast<int>(i);
  }
  return -1;
}

struct TFirmware {
  const char* Description;
  std::vector<std::string> StartLines;  // the banner, in order, ending with the prompt
};

const TFirmware Sets[] = {
    {OriginalSet, {"**** COMMODORE 64 BASIC V2 ****", "64K RAM SYSTEM  38911 BASIC BYTES FREE", "READY."}},
    {OpenRomsSet, {"OPEN ROMS GENERIC BUILD", "51199 BASIC BYTES FREE", "READY."}},
};

}  // namespace

TEST(Commodore64, BootsToTheBannerAndReady) {
  for (const TFirmware& set : Sets) {
    SCOPED_TRACE(set.Description);
    TC64Bench bench(set.Description);
    ASSERT_NE(bench.Machine, nullptr);
    EXPECT_EQ(bench.Machine->FrameTacts(), 16416);
    ASSERT_TRUE(bench.RunUntilLine("READY.", 600)) << JoinLines(bench.Machine->ScreenText());
    const std::vector<std::string> lines = bench.Machine->ScreenText();
    int previous = -1;
    for (const std::string& text : set.StartLines) {
      const int at = FindLineEndingWith(lines, text);
      EXPECT_GT(at, previous) << text << "\n" << JoinLines(lines);
      previous = at;
    }
  }
}

// The cursor cell under the prompt turns between blank and reversed blank:
// the timer interrupt of the first adapter runs the editor's blink.
TEST(Commodore64, CursorBlinks) {
  for (const TFirmware& set : Sets) {
    SCOPED_TRACE(set.Description);
    TC64Bench bench(set.Description);
    ASSERT_NE(bench.Machine, nullptr);
    ASSERT_TRUE(bench.RunUntilLine("READY.", 600));
    const int ready = FindLineEndingWith(bench.Machine->ScreenText(), "READY.");
    const int cursor = (ready + 1) * 40;
    std::string seen;
    for (int frame = 0; frame < 120; ++frame) {
      bench.Run(1);
      const uint8_t code = bench.ScreenMemory()[static_cast<size_t>(cursor)];
      const char mark = code == 0x20 ? '.' : code == 0xA0 ? '#' : '?';
      if (seen.empty() || seen.back() != mark) seen += mark;
    }
    EXPECT_EQ(seen.find('?'), std::string::npos) << seen;
    EXPECT_GE(seen.size(), 4u) << "at least two blinks in two seconds: " << seen;
  }
}

namespace {

// The lines after the typed one, blank lines left out.
std::vector<std::string> AnswerTo(TC64Bench& bench, const std::string& typed) {
  bench.Type(typed + "\n");
  bench.Run(30);
  const std::vector<std::string> lines = bench.Machine->ScreenText();
  std::string upper = typed;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int at = FindLineEndingWith(lines, upper);
  EXPECT_GE(at, 0) << JoinLines(lines);
  std::vector<std::string> answer;
  for (size_t i = static_cast<size_t>(at + 1); at >= 0 && i < lines.size(); ++i)
    if (!lines[i].empty()) answer.push_back(lines[i]);
  return answer;
}

}  // namespace

TEST(Commodore64, AnswersPrintSixAndThree) {
  TC64Bench bench(OriginalSet);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntilLine("READY.", 600));
  EXPECT_EQ(AnswerTo(bench, "print 6 and 3"), std::vector<std::string>({" 2", "READY."}));
}

// The open-roms BASIC of this build has no numeric output or arithmetic
// yet: it answers the same line with its own error, and runs what it has.
TEST(Commodore64, OpenRomsRunsTypedLines) {
  TC64Bench bench(OpenRomsSet);
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.RunUntilLine("READY.", 600));
  EXPECT_EQ(AnswerTo(bench, "print 6 and 3"), std::vector<std::string>({"?NOT IMPLEMENTED ERROR", "READY."}));
  EXPECT_EQ(AnswerTo(bench, "a$=\"six\":print a$"), std::vector<std::string>({"SIX", "READY."}));
  AnswerTo(bench, "poke 53280,2");
  EXPECT_EQ(bench.Machine->ReadMemory(0xD020) & 15, 2);
}
