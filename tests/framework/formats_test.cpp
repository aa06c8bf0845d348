#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

#include <filesystem>

#include "framework/file_formats.h"
#include "framework/stream.h"

namespace fs = std::filesystem;

namespace {
// Test formats: a ".tbin" pair where the first accepts only files starting
// with "A", a ".trom" pair and a ".ti80" format whose text names ".tcpu" too.
// Their extensions are the tests' own: the importers stay registered for the
// whole test program, where real files must still reach the real formats.
template <char First, int Id>
struct TTestImporter : TEmulatorImporter {
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter();
  static bool Accept(TStream& stream) {
    char c = 0;
    return First == 0 || (stream.Read(&c, 1) == 1 && c == First);
  }
  static bool CanImport(TDocumentContext&) { return true; }
  void Import(TDocumentContext&) override {}
};
using TBinA = TTestImporter<'A', 1>;
using TBinAny = TTestImporter<0, 2>;
using TRomC = TTestImporter<'C', 3>;
using TRomAny = TTestImporter<0, 4>;
using TI80 = TTestImporter<0, 5>;
template <> TFileFilter TBinA::GetFilter() { return {"SBinA", "(*.tbin,*.tgms)|*.tbin;*.tgms"}; }
template <> TFileFilter TBinAny::GetFilter() { return {"SBinAny", "(*.tbin)|*.tbin"}; }
template <> TFileFilter TRomC::GetFilter() { return {"SRomC", "(*.tcol,*.trom)|*.tcol;*.trom"}; }
template <> TFileFilter TRomAny::GetFilter() { return {"SRomAny", "(*.tvec,*.trom)|*.tvec;*.trom"}; }
template <> TFileFilter TI80::GetFilter() { return {"SI80", "(*.ti80,*.tcpu)|*.ti80"}; }

// Registered out of order on purpose: the rank decides the position.
TImporterRegistration<TRomAny> RegRomAny(RankVEC, "TRomAny");
TImporterRegistration<TBinAny> RegBinAny(RankBINBKRead, "TBinAny", "TBinA");
TImporterRegistration<TBinA> RegBinA(RankBIN, "TBinA");
TImporterRegistration<TRomC> RegRomC(RankCOL, "TRomC");
TImporterRegistration<TI80> RegI80(RankCPUI80, "TI80");
}  // namespace

class FormatsTest : public testing::Test {
 protected:
  void SetUp() override {
    Dir = UniqueTempDir("formats");
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Make(const std::string& name, const std::string& content) {
    WriteWholeFile(Dir + name, content.data(), content.size());
    return Dir + name;
  }
  std::string Recognised(const std::string& name, const std::string& content) {
    int index = RecogniseFile(Make(name, content));
    return index < 0 ? "none" : Importers().Item(index).ClassName;
  }
  std::string Dir;
};

TEST_F(FormatsTest, RecognitionByExtensionThenContent) {
  struct Case {
    const char* name;
    const char* content;
    const char* importer;
  } cases[] = {
      {"x.tbin", "A...", "TBinA"},     // first in order and accepted
      {"x.tbin", "B...", "TBinAny"},   // refused by the first, offered to the next
      {"x.TGMS", "A", "TBinA"},        // upper-case extensions match
      {"x.tgms", "B", "none"},         // only one importer lists .tgms
      {"x.trom", "C", "TRomC"},        // the cartridge test comes before the other .trom
      {"x.trom", "D", "TRomAny"},
      {"x.tcpu", "", "none"},          // named in the text, not in the patterns
      {"x.ti80", "", "TI80"},
      {"noext", "A", "none"},
  };
  for (auto& c : cases) EXPECT_EQ(Recognised(c.name, c.content), c.importer) << c.name << " " << c.content;
  EXPECT_EQ(RecogniseFile(Dir + "absent.tbin"), -1);
}

TEST_F(FormatsTest, OrderAndRemoveDescendants) {
  int a = Importers().IndexOf("TBinA"), b = Importers().IndexOf("TBinAny"), c = Importers().IndexOf("TRomC");
  ASSERT_GE(a, 0);
  EXPECT_LT(c, a) << "the ColecoVision rank comes before the BK ones";
  EXPECT_LT(a, b);
  TImporters list;
  for (auto& item : Importers().All()) list.Add(item);
  list.RemoveDescendants("TBinA");
  EXPECT_EQ(list.IndexOf("TBinA"), -1);
  EXPECT_EQ(list.IndexOf("TBinAny"), -1) << "derived classes go too";
  EXPECT_GE(list.IndexOf("TRomC"), 0);
}

TEST(FileFormats, FilterTextAndExtensions) {
  TFileFilter filter{"SUnknownFilterId", "(*.bin,*.gms,*.ovl)|*.bin;*.gms;*.ovl"};
  EXPECT_EQ(FilterText(filter), "SUnknownFilterId (*.bin,*.gms,*.ovl)|*.bin;*.gms;*.ovl");
  EXPECT_EQ(FilterExtensions(filter), std::vector<std::string>({".bin", ".gms", ".ovl"}));
}

TEST(FileFormats, SpecialOpenFileGroupsLines) {
  TSpecialOpenFile window;
  window.AddFileInfo("/home/user/games/prog.rk");
  window.AddSeparator();
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(0x100));
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(0xabcd));
  ASSERT_EQ(window.Items().size(), 4u);
  EXPECT_EQ(window.Items()[0].Values[0], "/home/user/games/");
  EXPECT_EQ(window.Items()[1].Values[0], "prog.rk");
  EXPECT_TRUE(window.Items()[2].Label.empty());
  EXPECT_EQ(window.Items()[3].Values, std::vector<std::string>({"$0100", "$ABCD"}));
}

TEST_F(FormatsTest, ExporterReplacesTargetOnlyOnCommit) {
  std::string target = Make("doc.vx", "old");
  struct TTestExporter : TEmulatorExporter {
    using TEmulatorExporter::TEmulatorExporter;
    void Export(TDocumentContext&) override { Stream().WriteString("new"); }
  };
  {
    TTestExporter exporter(target);
    exporter.Stream().WriteString("partial");
  }  // destroyed without Commit, as after a failed export
  auto bytes = ReadWholeFile(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  {
    TTestExporter exporter(target);
    exporter.Stream().WriteString("new");
    exporter.Commit();
    exporter.Commit();  // a second commit changes nothing
  }
  bytes = ReadWholeFile(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1) << "no temporary files left";
}
