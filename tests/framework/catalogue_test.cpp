/*
 * Tests machine descriptions from compiled .cfg files through to what the program reads from them.
 * It covers catalogue entries with their defaults and lookups, the per-machine tables of keys,
 * bitmaps, monitors, ROMs, palettes, panel controls and grids, and a binary-to-text round trip
 * that must reproduce the source exactly. It also tests ROM loading from joined parts and a search
 * path, markup stripping and colours, control-index parsing and grid cell layout, typing against a
 * key table, and test-category descriptions that are listed only on request. The fixture makes a
 * scratch Machines/Sub tree and clears the global ROM path afterwards.
 */
#include <gtest/gtest.h>

#include "tests/support/test_paths.h"

#include <filesystem>

#include "framework/catalogue.h"
#include "framework/control_panel_data.h"
#include "framework/folders.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "framework/machine_tables.h"
#include "framework/markup.h"
#include "framework/state_convert.h"
#include "framework/stream.h"

namespace fs = std::filesystem;

namespace {
// A registered class with no devices. Descriptions naming it are kept in the catalogue, unlike
// Other.cfg, whose class is not registered.
class TCatalogueTestMachine : public TMachine {
 public:
  const char* ClassName() const override { return "TCatalogueTestMachine"; }
};
VARNIX_REGISTER_MACHINE(TCatalogueTestMachine);

// Compiles a text description into a binary .cfg file, as varnix-cfg does.
void CompileDescription(const std::string& text, const std::string& path) {
  TMemoryStream in(text.data(), text.size());
  TQrGroupTextReader reader(&in);
  // Parent folders are created because some targets sit in Machines/Sub.
  fs::create_directories(fs::path(path).parent_path());
  TSafeFileStream out(path);
  TQrBinaryWriter writer(&out);
  WriteStateTree(reader, writer);
  out.Commit();
}

// Sets every field and group. It is also the expected output of the round trip, so its key order,
// CRLF line ends and two-space indentation are exactly what the text writer must produce.
const char* FullDescription =
    "Name = \"SModelName\"\r\n"
    "Class = \"TCatalogueTestMachine\"\r\n"
    "Type = \"SComputerType\"\r\n"
    "Note = \"&clRed&red note\"\r\n"
    "Category = \"SHome\\SEight\"\r\n"
    "Manufacturer = \"Maker\"\r\n"
    "Year = \"1985\"\r\n"
    "SimilarTo = \"TA TB\"\r\n"
    "Photographer = \"Someone\"\r\n"
    "InfoFileName = \"info.txt\"\r\n"
    "group Keys\r\n  Count = 2\r\n  group 0\r\n    Index = 12\r\n    Value = \"run\"\r\n  end\r\n"
    "  group 1\r\n    Index = 13\r\n    Value = \"rem\"\r\n  end\r\nend\r\n"
    "group Bitmaps\r\n  UpBitmap = \"up.bmp\"\r\n  DownBitmap = \"down.bmp\"\r\n  SelectedBitmap = \"sel.bmp\"\r\n"
    "  UpBitmapWidth = 320\r\n  UpBitmapHeight = 200\r\nend\r\n"
    "group Monitors\r\n  Count = 1\r\n  group 0\r\n    FileName = \"mon.rom\"\r\n    Name = \"SMonitor\"\r\n  end\r\nend\r\n"
    "group Files\r\n  Count = 2\r\n  group 0\r\n    FileName = \"a.rom+b.rom\"\r\n    Name = \"ROM\"\r\n  end\r\n"
    "  group 1\r\n    FileName = \"missing.rom\"\r\n    Name = \"FONT\"\r\n  end\r\nend\r\n"
    "group Palettes\r\n  Count = 1\r\n  group 0\r\n    Value = \"000000,FFFFFF\"\r\n    Name = \"Mono\"\r\n  end\r\nend\r\n"
    "group Controls\r\n  Count = 1\r\n  group 0\r\n    Control = \"Button\"\r\n    Name = \"1\"\r\n    Left = 1\r\n"
    "    Top = 2\r\n    Width = 3\r\n    Height = 4\r\n  end\r\nend\r\n"
    "group Grids\r\n  Count = 1\r\n  group 0\r\n    Left = 10\r\n    Top = 20\r\n    Width = 100\r\n    Height = 50\r\n"
    "    RowCount = 2\r\n    ColumnCount = 3\r\n    ControlWidth = 20\r\n    ControlHeight = 10\r\n"
    "    ControlIndexes = \"1,3..5\"\r\n  end\r\nend\r\n";
}  // namespace

class CatalogueTest : public testing::Test {
 protected:
  void SetUp() override {
    Root = UniqueTempDir("catalogue");
    fs::remove_all(Root);
    fs::create_directories(Root + "Machines/Sub");
  }
  void TearDown() override {
    // The ROM test sets the global ROM path, and it would otherwise leak into later tests.
    Folders().SetRomPath("");
    fs::remove_all(Root);
  }
  std::string Root;
};

TEST_F(CatalogueTest, DescriptionFromTextToCatalogueAndBack) {
  std::string cfg = Root + "Machines/Sub/Model.cfg";
  CompileDescription(FullDescription, cfg);
  // Bare.cfg has an empty Manufacturer and no Year; both are reported with the Unknown ids.
  CompileDescription("Class = \"TCatalogueTestMachine\"\r\nManufacturer = \"\"\r\n", Root + "Machines/Bare.cfg");
  CompileDescription("Class = \"TUnregistered\"\r\n", Root + "Machines/Other.cfg");
  // 17 bytes that are not a compiled description, used to show that broken files are dropped
  // without failing the scan.
  WriteWholeFile(Root + "Machines/Broken.cfg", "not a description", 17);

  TMachineInfoList list;
  list.LoadFromFolder(Root + "Machines/");
  ASSERT_EQ(list.Count(), 2) << "unregistered classes and broken files are dropped";
  const TMachineInfo& bare = list.Items(0);  // files of a folder come before its subfolders
  EXPECT_EQ(bare.FileName, "Bare.cfg");
  EXPECT_EQ(bare.Name, "Bare.cfg") << "no Name lists the file name";
  EXPECT_EQ(bare.Manufacturer, "SManufacturerUnknown");
  EXPECT_EQ(bare.Year, "SYearUnknown");
  const TMachineInfo& model = list.Items(1);
  EXPECT_EQ(model.FileName, "Sub/Model.cfg");
  EXPECT_EQ(model.Name, "SModelName");
  EXPECT_EQ(model.Type, "SComputerType");
  EXPECT_EQ(model.Note, "&clRed&red note");
  EXPECT_EQ(model.Category, "SHome\\SEight");
  EXPECT_EQ(model.Manufacturer, "Maker");
  EXPECT_EQ(model.Year, "1985");
  EXPECT_EQ(model.SimilarTo, "TA TB");
  EXPECT_EQ(model.Photographer, "Someone");
  EXPECT_EQ(model.InfoFileName, "info.txt");
  // Caption is not in the description, so it takes the default id.
  EXPECT_EQ(model.Caption, "SControlPanelFormCaption");
  // File lookup ignores letter case and accepts a backslash separator for the relative path
  // Sub/Model.cfg.
  EXPECT_EQ(list.IndexOf("sub\\MODEL.CFG", ""), 1);
  EXPECT_EQ(list.IndexOf("", "tcataloguetestmachine"), 0) << "class lookup returns the first in scanning order";
  EXPECT_EQ(list.IndexOf("nothing.cfg", ""), -1);

  TMachineTables tables;
  tables.LoadFromFile(cfg);
  // Each key entry becomes "index=VALUE" with the value upper-cased.
  EXPECT_EQ(tables.Keys, std::vector<std::string>({"12=RUN", "13=REM"}));
  EXPECT_EQ(tables.Bitmaps.DownBitmap, "down.bmp");
  EXPECT_EQ(tables.Bitmaps.UpBitmapWidth, 320);
  ASSERT_EQ(tables.Monitors.size(), 1u);
  // The monitor path is resolved against the description's own folder, Machines/Sub.
  EXPECT_EQ(tables.Monitors[0].Path, Root + "Machines/Sub/mon.rom");
  // Both ROM entries are kept, even though missing.rom does not exist.
  ASSERT_EQ(tables.Roms.size(), 2u);
  EXPECT_EQ(tables.Roms[1].Name, "FONT");
  ASSERT_EQ(tables.Palettes.size(), 1u);
  EXPECT_EQ(tables.Palettes[0].first, "Mono");
  ASSERT_EQ(tables.Controls.size(), 1u);
  EXPECT_EQ(tables.Controls[0].Height, 4);
  ASSERT_EQ(tables.Grids.size(), 1u);
  EXPECT_EQ(tables.Grids[0].ControlIndexes, "1,3..5");

  // And back to the same text.
  TMemoryStream binary(ReadWholeFile(cfg));
  // Reads the compiled file back as a binary tree and writes it out as text for comparison with
  // the source.
  TQrGroupBinaryReader reader(&binary);
  TMemoryStream text;
  TQrTextWriter writer(&text);
  WriteStateTree(reader, writer);
  EXPECT_EQ(text.Text(), FullDescription);
}

TEST_F(CatalogueTest, RomFilesJoinPartsAndSearchThePath) {
  std::string cfg = Root + "Machines/Sub/Model.cfg";
  CompileDescription(FullDescription, cfg);
  // a.rom is found as A.ROM, so the file match ignores case on disk. b.rom exists only under
  // roms/deep, which is reachable once the ROM path is set.
  WriteWholeFile(Root + "Machines/Sub/A.ROM", "AB", 2);  // other letter case on disk
  fs::create_directories(Root + "roms/deep");
  WriteWholeFile(Root + "roms/deep/b.rom", "CDE", 3);
  TMachineTables tables;
  tables.LoadFromFile(cfg);

  char buffer[8] = "-------";
  // The result is true because "ROM" is listed. With b.rom not yet found, nothing is written, not
  // even the bytes of the a.rom part that was found.
  EXPECT_TRUE(tables.ReadRomFile("ROM", buffer, 4));
  EXPECT_EQ(std::string(buffer, 7), "-------") << "a part not found leaves the buffer alone";
  Folders().SetRomPath(Root + "roms");
  EXPECT_TRUE(tables.ReadRomFile("ROM", buffer, 4));
  // With size 4: "AB" from a.rom, then "CD" from "CDE", for "ABCD", and the rest of the buffer is
  // untouched.
  EXPECT_EQ(std::string(buffer, 7), "ABCD---") << "parts are read one after the other up to the size";
  EXPECT_TRUE(tables.ReadRomFile("FONT", buffer, 4)) << "a listed name answers true even without its file";
  EXPECT_FALSE(tables.ReadRomFile("rom", buffer, 4)) << "ROM names are matched with case";
  EXPECT_FALSE(tables.ReadMonitorFile(buffer, 4)) << "the monitor file is missing";
  WriteWholeFile(Root + "Machines/Sub/mon.rom", "M", 1);
  EXPECT_TRUE(tables.ReadMonitorFile(buffer, 4));
  EXPECT_EQ(buffer[0], 'M');
  // Index 1 is past the single monitor, so reading fails.
  tables.SelectedMonitor = 1;
  EXPECT_FALSE(tables.ReadMonitorFile(buffer, 4));
}

// Cases: colour markers of the form &...& take a name, &$hex or decimal, and an unknown name gives
// ColorNone. Text between # marks and between ~ marks is removed, and a lone & is dropped. Named
// colours put red in the low byte, so clRed is 0x0000FF; clBtnFace has the high byte set.
TEST(Markup, StripAndColour) {
  struct Case {
    const char* text;
    const char* stripped;
    uint32_t color;
  } cases[] = {
      {"plain", "plain", ColorNone},
      {"&clRed&red text", "red text", 0x0000FF},
      {"a#hidden#b", "ab", ColorNone},
      {"lone & amp", "lone  amp", ColorNone},
      {"x~y~z", "xz", ColorNone},
      {"&$FF00&n", "n", 0xFF00},
      {"&123&n", "n", 123},
      {"&clBtnFace&n", "n", 0xFF00000F},
      {"&bogus&n", "n", ColorNone},
  };
  for (auto& c : cases) {
    EXPECT_EQ(StripMarkup(c.text), c.stripped) << c.text;
    EXPECT_EQ(MarkupColor(c.text), c.color) << c.text;
  }
  EXPECT_FALSE(HasMarkup("plain"));
  // A single unpaired ~ already counts as markup.
  EXPECT_TRUE(HasMarkup("a~"));
}

TEST(ControlPanelData, ControlIndexesAndGridCells) {
  // The 1-based list becomes 0-based, and "3..5" includes both ends. A reversed range yields
  // nothing, and tokens that do not parse are skipped.
  EXPECT_EQ(ParseControlIndexes("1, 3..5"), std::vector<int>({0, 2, 3, 4}));
  EXPECT_EQ(ParseControlIndexes("5..3"), std::vector<int>());
  EXPECT_EQ(ParseControlIndexes("2,x,.."), std::vector<int>({1}));
  // Cells are spread from edge to edge. Columns step (100-20)/(3-1) = 40, giving lefts 10, 50 and
  // 90. Rows step (50-10)/(2-1) = 40, giving tops 20 and 60. Cell 5 is row 1, column 2, so (90,
  // 60).
  TPanelGrid grid{10, 20, 100, 50, 2, 3, 20, 10, ""};
  struct Case {
    int n, left, top;
  } cells[] = {{0, 10, 20}, {1, 50, 20}, {2, 90, 20}, {3, 10, 60}, {5, 90, 60}};
  for (auto& c : cells) {
    TCellRect r = GridCell(grid, c.n);
    EXPECT_EQ(r.Left, c.left) << c.n;
    EXPECT_EQ(r.Top, c.top) << c.n;
    EXPECT_EQ(r.Width, 20);
  }
  TPanelGrid column{7, 0, 100, 100, 1, 1, 5, 5, ""};
  EXPECT_EQ(GridCell(column, 0).Left, 7);
  EXPECT_EQ(GridCell(column, 3).Left, 7) << "one column places every cell at Left";
  // With one row there is no step, so cell 3 stays at Top 0 as well.
  EXPECT_EQ(GridCell(column, 3).Top, 0);
}

TEST(ControlPanelData, KeyTableTyping) {
  std::vector<std::string> keys = {"12=RUN", "13=REM", "14=E"};
  TKeyTableTyper typer(&keys);
  // Input is upper-cased and collected while some entry's text starts with the buffer. Once the
  // buffer equals an entry, that entry's index is returned and the buffer is cleared. A letter
  // that matches no prefix clears the buffer.
  EXPECT_EQ(typer.Type('r'), std::optional<int>());
  EXPECT_EQ(typer.Buffer(), "R") << "kept while an entry begins with it";
  EXPECT_EQ(typer.Type('u'), std::optional<int>());
  EXPECT_EQ(typer.Type('n'), std::optional<int>(12));
  EXPECT_EQ(typer.Buffer(), "");
  EXPECT_EQ(typer.Type('x'), std::optional<int>());
  EXPECT_EQ(typer.Buffer(), "") << "no entry begins with X";
  EXPECT_EQ(typer.Type('e'), std::optional<int>(14)) << "the first entry equal to the text wins at once";
}

TEST_F(CatalogueTest, TestComputerIsListedOnlyWhenAskedFor) {
  CompileDescription("Class = \"TCatalogueTestMachine\"\r\nCategory = \"STestCategory\"\r\n", Root + "Machines/Test.cfg");
  CompileDescription("Class = \"TCatalogueTestMachine\"\r\nCategory = \"SHome\"\r\n", Root + "Machines/Home.cfg");
  // Saves the current value so the loop can restore it; an unset variable is restored as an empty
  // string, which also hides test machines.
  const std::string listed = std::getenv("VARNIX_TEST_MACHINES") ? std::getenv("VARNIX_TEST_MACHINES") : "";
  for (const char* value : {"", "0", "1"}) {
    SCOPED_TRACE(value);
    setenv("VARNIX_TEST_MACHINES", value, 1);
    TMachineInfoList catalogue;
    catalogue.LoadFromFolder(Root + "Machines/");
    EXPECT_GE(catalogue.IndexOf("Home.cfg", ""), 0);
    // Only "1" lists descriptions whose category is STestCategory. Other categories are listed for
    // every value.
    EXPECT_EQ(catalogue.IndexOf("Test.cfg", "") >= 0, std::string(value) == "1") << "users are not offered it";
  }
  setenv("VARNIX_TEST_MACHINES", listed.c_str(), 1);
}
