/*
 * Checks settings, language and support code against fixed expectations. TCommonSettings is loaded
 * and saved through a TQrGroupItem tree with a paired writer and reader. TLanguageManager reads
 * language files from a scratch folder that the fixture empties before each test and deletes
 * afterwards. Another test scans the source tree and requires every language identifier it finds
 * in both shipped files. The last tests cover the TQrLog line layout and the path helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "framework/common_settings.h"
#include "framework/debug_log.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "framework/stream.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;

TEST(CommonSettings, DefaultsFromEmptyTreeAndClamping) {
  TQrGroupItem root;
  TQrGroupWriter writer(&root);
  TQrGroupReader reader(&root);
  TCommonSettings empty;
  empty.Load(reader);
  EXPECT_TRUE(empty.ExitConfirmation);
  EXPECT_EQ(empty.MaxRecentFiles, 4);
  EXPECT_EQ(empty.Proportion, 0);
  EXPECT_NE(root.FindChild("Common"), nullptr) << "reading creates the group";

  // Each pass writes one Proportion, out-of-range list limits and a folder that does not exist.
  // The pairs show Proportion held to 0..2: 7 becomes 2, -1 becomes 0 and 1 is kept.
  struct Case {
    int proportion, expected;
  } proportions[] = {{7, 2}, {-1, 0}, {1, 1}};
  for (auto& c : proportions) {
    writer.Reset();
    writer.BeginGroup("Common");
    writer.WriteInteger("Proportion", c.proportion);
    writer.WriteInteger("MaxRecentFiles", 1000);
    writer.WriteInteger("MaxRecentFolders", -5);
    writer.WriteString("CustomProgrammesDirectory", "/no/such/folder/");
    writer.EndGroup("Common");
    reader.Reset();
    TCommonSettings s;
    std::string before = s.CustomProgrammesDirectory;
    s.Load(reader);
    EXPECT_EQ(s.Proportion, c.expected);
    // Limits outside the range go to its ends, so 1000 files becomes 64 and -5 folders becomes 0.
    EXPECT_EQ(s.MaxRecentFiles, 64);
    EXPECT_EQ(s.MaxRecentFolders, 0);
    EXPECT_EQ(s.CustomProgrammesDirectory, before) << "a custom folder that does not exist is ignored";
  }
}

TEST(CommonSettings, RecentListsAndRoundTrip) {
  TCommonSettings s;
  s.MaxRecentFiles = 2;
  s.AddRecentFile("/a/A.sna");
  s.AddRecentFile("/b/B.sna");
  // This path differs from the first only in letter case. It replaces that entry, keeps its own
  // spelling and moves to the front.
  s.AddRecentFile("/A/a.SNA");
  EXPECT_EQ(s.RecentFiles.Items(), std::vector<std::string>({"/A/a.SNA", "/b/B.sna"}));
  // A third distinct file pushes out the oldest, B. The folder list is not bound by the limit of 2
  // and keeps all three folders.
  s.AddRecentFile("/c/C.sna");
  EXPECT_EQ(s.RecentFiles.Items(), std::vector<std::string>({"/c/C.sna", "/A/a.SNA"}));
  EXPECT_EQ(s.RecentFolders.Items(), std::vector<std::string>({"/c/", "/A/", "/b/"})) << "folders compare without case";
  s.Proportion = 1;
  s.Language = "Russian.txt";
  TQrGroupItem root;
  TQrGroupWriter writer(&root);
  s.Save(writer);
  TQrGroupReader reader(&root);
  TCommonSettings back;
  back.MaxRecentFiles = 0;  // read from the tree
  // The list comes back whole although this object started with a zero limit, so the prior limit
  // does not decide what Load keeps.
  back.Load(reader);
  EXPECT_EQ(back.Language, "Russian.txt");
  EXPECT_EQ(back.Proportion, 1);
  EXPECT_EQ(back.RecentFiles.Items(), s.RecentFiles.Items());
}

class LanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = UniqueTempDir("languages");
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  void Write(const std::string& name, const std::string& text) { WriteWholeFile(Dir + name, text.data(), text.size()); }
  std::string Dir;
};

TEST_F(LanguageTest, LocaleChoiceLookupAndFallback) {
  // Section and key names differ in case between these files. The third file has no Index and a
  // LOCALE that is not a number.
  Write("a_russian.txt",
        "[Common]\r\nName=Russian\r\nLocale=19\r\nIndex=1\r\n[STRINGS]\r\nSHello = \"Privet\"\r\n"
        "SHello = \"Second\"\r\nSBare = Bare\r\n");
  Write("b_english.txt",
        "[COMMON]\r\nNAME=English\r\nLOCALE=9\r\nINDEX=0\r\n[STRINGS]\r\nSHello = \"Hello\"\r\nSOnlyEnglish = \"Only\"\r\n");
  Write("c_other.txt", "[COMMON]\r\nNAME=Other\r\nLOCALE=zz\r\n");
  TLanguageManager m;
  m.LoadLanguages(Dir);
  // A language with no Index gets 255 and sorts last, after English (0) and Russian (1).
  ASSERT_EQ(m.Count(), 3);
  EXPECT_EQ(m.Item(0).Name, "English") << "sorted by Index";
  EXPECT_EQ(m.Item(2).Index, 255);
  EXPECT_EQ(m.Item(2).Locale, 9) << "a LOCALE that does not parse counts as 9";
  EXPECT_EQ(m.DefaultIndex(), 0);

  // SetLanguage(-1) picks a language by host locale: 0x0419 selects the file with LOCALE 19, and
  // Translate then reads from it, with English behind it.
  m.SetHostLocaleForTesting(0x0419);
  m.SetLanguage(-1);
  EXPECT_EQ(m.Item(m.CurrentIndex()).Name, "Russian");
  EXPECT_EQ(m.Translate("SHello"), "Privet") << "the first of two entries wins";
  EXPECT_EQ(m.Translate("SBare"), "ar") << "a text without quotes loses its first and last character";
  EXPECT_EQ(m.Translate("SOnlyEnglish"), "Only") << "English fills the gaps";
  EXPECT_EQ(m.Translate("SNowhere"), "SNowhere");

  // A second manager is given the locale 0x0407, which no file names. IndexOfFile matches file
  // names without regard to case, and an index past the end is held to the last one.
  TLanguageManager other;
  other.LoadLanguages(Dir);
  other.SetHostLocaleForTesting(0x0407);
  other.SetLanguage(-1);
  EXPECT_EQ(other.Item(other.CurrentIndex()).Name, "English") << "no match: the first language of locale 9";
  EXPECT_EQ(other.IndexOfFile("A_RUSSIAN.TXT"), 1);
  other.SetLanguage(99);
  EXPECT_EQ(other.CurrentIndex(), 2) << "clamped";
}

TEST_F(LanguageTest, ListenersHearOncePerChange) {
  Write("en.txt", "[COMMON]\r\nNAME=English\r\n[STRINGS]\r\nSA = \"A\"\r\nSB = \"B\"\r\n");
  Write("ru.txt", "[COMMON]\r\nNAME=Russian\r\nLOCALE=19\r\n[STRINGS]\r\nSA = \"Ah\"\r\n");
  TLanguageManager m;
  m.LoadLanguages(Dir);
  int calls = 0;
  m.CurrentTexts().AddListener(this, [&] { ++calls; });
  m.CurrentTexts().AddListener(this, [&] { calls += 100; });  // same owner: ignored
  // Each notification adds 1, because the second listener was never added. The repeated
  // SetLanguage(1) is no change, so these three calls give 2.
  m.SetLanguage(0);
  m.SetLanguage(1);
  m.SetLanguage(1);
  EXPECT_EQ(calls, 2);
  m.CurrentTexts().RemoveListener(this);
  m.SetLanguage(0);
  EXPECT_EQ(calls, 2);
}

// Every language identifier the program uses appears in both shipped files.
TEST(LanguageFiles, CoverEveryIdentifierInTheCode) {
  std::string source = VARNIX_SOURCE_DIR;
  // Captures quoted literals that start with S and a capital and hold at least one lowercase
  // letter. "SErrorFileReadOnly" is taken, while an all-capitals word like "STRINGS" is not.
  std::regex literal("\"(S[A-Z][A-Za-z0-9_]*[a-z][A-Za-z0-9_]*)\"");
  std::set<std::string> used;
  for (const char* folder : {"framework", "z80", "i8080", "machines_other", "output", "host", "host_tools", "app"}) {
    if (!fs::exists(source + "/" + folder)) continue;
    for (auto& entry : fs::recursive_directory_iterator(source + "/" + folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it)
        used.insert((*it)[1]);
    }
  }
  // Without this check, a wrong source root would leave nothing to look up, and the loop below
  // would pass vacuously.
  ASSERT_FALSE(used.empty());
  for (const char* file : {"English.txt", "Russian.txt"}) {
    TLanguage language;
    // Each shipped file is loaded into its own collection, so every identifier must appear in both
    // files.
    language.LoadCommon(source + "/data/Languages/" + file);
    TStringCollection strings;
    language.LoadStrings(strings);
    for (const std::string& id : used) EXPECT_NE(strings.Find(id), nullptr) << id << " missing from " << file;
  }
}

TEST(DebugLog, LineFormatAndNesting) {
  // Total time is right-aligned in five columns and the step in four inside brackets. The text is
  // indented two spaces per level, so depth 2 puts four spaces before Text.
  EXPECT_EQ(TQrLog::FormatLine(1234, 5, 2, "Text"), " 1234 [   5]:     Text");
  EXPECT_EQ(TQrLog::FormatLine(123456, 12345, 0, "Wide"), "123456 [12345]: Wide") << "wide numbers in full";

  std::string path = UniqueTempDir("debug_log") + "Debug.log";
  // The clock reads now, so times are set by hand. Start is 100; the outer Enter at 150 shows 50
  // [50]; the inner one at 1334 shows 1234 in total and 1334 - 150 = 1184 since the last line.
  uint64_t now = 100;
  TQrLog log;
  log.Start(path, [&] { return now; });
  now = 150;
  log.Enter("TEmulator.SetMachineIndex(3)");
  now = 1334;
  log.Enter("Inner");
  log.Leave();
  log.Leave();
  log.Finish();
  std::ifstream in(path);
  std::vector<std::string> lines;
  // Lines end in CR LF: getline drops the LF and substr drops the CR.
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "    0 [   0]: Start logging");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "    0 [   0]: **************************************");
  // The banner text begins after the 14-character prefix "    0 [   0]: ".
  EXPECT_EQ(lines[4].substr(14, 16), "* Generated on: ");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], "   50 [  50]: Enter: TEmulator.SetMachineIndex(3)");
  EXPECT_EQ(lines[9], " 1234 [1184]:   Enter: Inner");
  // Each Leave prints at its Enter's depth with no time passed.
  EXPECT_EQ(lines[10], " 1234 [   0]:   Leave");
  EXPECT_EQ(lines[11], " 1234 [   0]: Leave");
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines.back(), " 1234 [   0]: Finish logging");
  std::remove(path.c_str());
}

TEST(Folders, CaseInsensitiveLookupAndSeparators) {
  std::string dir = UniqueTempDir("folders");
  fs::create_directories(dir + "Machines/ZX");
  WriteWholeFile(dir + "Machines/ZX/Spectrum48.ROM", "x", 1);
  // Backslashes and any letter case are accepted, and the path comes back as spelled on disk, with
  // slashes. A missing file gives an empty string.
  EXPECT_EQ(FindPathNoCase(dir + "machines\\zx\\spectrum48.rom"), dir + "Machines/ZX/Spectrum48.ROM");
  EXPECT_EQ(FindPathNoCase(dir + "machines/zx/none.rom"), "");
  EXPECT_EQ(FindFileInFolders("SPECTRUM48.rom", {dir}), dir + "Machines/ZX/Spectrum48.ROM");
  // Only the last path part can hold an extension. The dot in b.c does not count, so "doc" gets
  // ".BAK" appended.
  EXPECT_EQ(ExtractFileExt("a/b.c/file.SNA"), ".SNA");
  EXPECT_EQ(ChangeFileExt("a/b.c/doc.vx", ".BAK"), "a/b.c/doc.BAK");
  EXPECT_EQ(ChangeFileExt("a/b.c/doc", ".BAK"), "a/b.c/doc.BAK");
  fs::remove_all(dir);
}
