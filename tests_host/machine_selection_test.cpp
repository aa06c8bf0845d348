/*
 * Tests the machine catalogue views: the filter tree by category, manufacturer and year, the
 * ordered and filtered machine list, similar machines, and the machines window built on them. The
 * fixture replaces the emulator's catalogue with five hand-made entries that all point at the test
 * computer's description. The list checks therefore depend only on the fields set here. The window
 * tests drive TMachinesForm through WhenDialogShows, AutoAnswerDialogs and the VARNIX_ROM_PATH
 * environment variable.
 */
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "host/machine_lists.h"
#include "host/dialogs.h"
#include "host/machines_form.h"
#include "tests_host/host_test_support.h"

namespace {
// One catalogue row's text fields, in the order Fill copies them into TMachineInfo.
struct TEntry {
  const char* Name;
  const char* Type;
  const char* Category;
  const char* Manufacturer;
  const char* Year;
  const char* Class;
  const char* SimilarTo;
};

// Every entry points at the one description the build provides, so all exist.
void Fill(TMachineInfoList& catalogue, std::initializer_list<TEntry> entries) {
  // Clearing drops whatever the emulator loaded, so indexes 0 to 4 are exactly the entries given,
  // in the order given.
  catalogue.Clear();
  for (const TEntry& e : entries) {
    // Add returns the new item's index, and Items returns a reference that is then filled in
    // place.
    TMachineInfo& info = catalogue.Items(catalogue.Add());
    info.FileName = "Test/TestComputer.cfg";
    info.Name = e.Name;
    info.Type = e.Type;
    info.Category = e.Category;
    info.Manufacturer = e.Manufacturer;
    info.Year = e.Year;
    info.Class = e.Class;
    info.SimilarTo = e.SimilarTo;
  }
}

// An existence check that accepts every entry, so no list is thinned out by missing files.
const auto AllExist = [](const TMachineInfo&) { return true; };

// Maps row indexes to names so that results read as names in the expectations.
std::vector<std::string> Names(const TMachineInfoList& catalogue, const std::vector<int>& rows) {
  std::vector<std::string> names;
  for (int i : rows) names.push_back(catalogue.Items(i).Name);
  return names;
}

class MachineSelection : public ::testing::Test {
 protected:
  TQuietHost Host;
  // Host is declared before Emulator, so it is constructed first and is already alive when the
  // emulator takes a reference to it.
  TEmulator Emulator{Host, nullptr};
  void SetUp() override {
    // The entries exercise the edge cases: a type in lower case ("scomputertype"), a SimilarTo
    // link, the #hidden# markup, an unknown year, and the class TZetaX, whose name starts like
    // TZeta.
    Fill(Emulator.Catalogue,
         {{"Zeta", "SComputerType", "Home\\Spectrum", "Sinclair", "1982", "TZeta", ""},
          {"Alpha", "Other", "Home\\Spectrum", "Sinclair", "1983", "TAlpha", "TZeta"},
          {"beta", "SGameComputerType", "Consoles", "Maker", "1983", "TBeta", ""},
          {"Gamma", "scomputertype", "Home\\Radio", "", "SYearUnknown", "TZeta", ""},
          {"Delta#hidden#", "SComputerType", "Home", "Maker", "1984", "TZetaX", ""}});
  }
};
}  // namespace

TEST_F(MachineSelection, FilterTreeFollowsCategoriesManufacturersAndYears) {
  // Gamma's empty manufacturer becomes the unknown marker, to show where that marker sorts among
  // the named makers.
  Emulator.Catalogue.Items(3).Manufacturer = "SManufacturerUnknown";
  auto roots = BuildMachineFilterTree(Emulator.Catalogue);
  // There are three roots: categories, then manufacturers, then years.
  ASSERT_EQ(roots.size(), 3u);
  // Levels are found anywhere in the tree by caption: "Home" is one node.
  ASSERT_EQ(roots[0].Children.size(), 2u);
  EXPECT_EQ(roots[0].Children[0].Caption, "Consoles");
  // "Home\Spectrum" and "Home" share a single Home node, and Consoles sorts before it.
  EXPECT_EQ(roots[0].Children[1].Caption, "Home");
  ASSERT_EQ(roots[0].Children[1].Children.size(), 2u);
  // Home's children keep the order in which the catalogue first names them: Spectrum (entry 0)
  // comes before Radio (entry 3).
  EXPECT_EQ(roots[0].Children[1].Children[0].Filter, "Spectrum");
  EXPECT_EQ(roots[0].Children[1].Children[1].Filter, "Radio");
  std::vector<std::string> makers;
  for (auto& node : roots[1].Children) makers.push_back(node.Filter);
  // "Maker" appears twice in the catalogue but once here, and the unknown marker comes after the
  // named makers.
  EXPECT_EQ(makers, (std::vector<std::string>{"Maker", "Sinclair", "SManufacturerUnknown"}));
  EXPECT_EQ(roots[2].Children.size(), 4u);  // 1982, 1983, 1984 and the unknown year
}

TEST_F(MachineSelection, ListIsGamesThenComputersThenOthersByName) {
  const TMachineInfoList& c = Emulator.Catalogue;
  // Games come first (beta), then computers, where the type matches in any case, so Gamma counts.
  // Other types (Alpha) come last. Within each group the order is by name, and Delta's markup does
  // not change its place.
  EXPECT_EQ(Names(c, ListMachines(c, "", AllExist)),
            (std::vector<std::string>{"beta", "Delta#hidden#", "Gamma", "Zeta", "Alpha"}));
  // A filter matches a category segment, a manufacturer or a year, as the three calls show.
  EXPECT_EQ(Names(c, ListMachines(c, "Spectrum", AllExist)), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(Names(c, ListMachines(c, "Maker", AllExist)), (std::vector<std::string>{"beta", "Delta#hidden#"}));
  EXPECT_EQ(Names(c, ListMachines(c, "1983", AllExist)), (std::vector<std::string>{"beta", "Alpha"}));
  // The existence check is consulted for each entry; keeping only index 0 leaves Zeta alone.
  auto only_first = [&](const TMachineInfo& info) { return &info == &c.Items(0); };
  EXPECT_EQ(Names(c, ListMachines(c, "", only_first)), (std::vector<std::string>{"Zeta"}));
}

TEST_F(MachineSelection, SimilarMachinesShareTheClassOrTheSimilarList) {
  const TMachineInfoList& c = Emulator.Catalogue;
  // Alpha is similar to TZeta: both TZeta entries, itself, not "TZetaX".
  EXPECT_EQ(Names(c, ListSimilarMachines(c, 1, AllExist)), (std::vector<std::string>{"Alpha", "Gamma", "Zeta"}));
  // beta has neither a shared class nor a similar list, so the only match is itself.
  EXPECT_EQ(Names(c, ListSimilarMachines(c, 2, AllExist)), (std::vector<std::string>{"beta"}));
}

TEST_F(MachineSelection, WindowShowsTheTreeAndChoosesTheSelectedRow) {
  Emulator.MachineIndex = 3;  // Gamma
  // false asks for the filter tree. The cancel test passes true and gets no Filters widget
  // (nullptr).
  TMachinesForm form(nullptr, Emulator, false);
  ASSERT_EQ(form.Filters->topLevelItemCount(), 3);
  // The first root is shown expanded.
  EXPECT_TRUE(form.Filters->topLevelItem(0)->isExpanded());
  ASSERT_EQ(form.Machines->topLevelItemCount(), 5);
  EXPECT_EQ(form.Machines->topLevelItem(1)->text(0).toStdString(), "Delta");  // markup stripped
  EXPECT_EQ(form.SelectedIndex(), 3);  // the current machine is selected
  form.SelectFilter("Radio");
  ASSERT_EQ(form.Machines->topLevelItemCount(), 1);
  WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
  // Execute returns the catalogue index, not the row: the one row left under "Radio" is Gamma,
  // index 3.
  EXPECT_EQ(form.Execute(), 3);
}

TEST_F(MachineSelection, CancelChoosesNothing) {
  TMachinesForm form(nullptr, Emulator, true);
  EXPECT_EQ(form.Filters, nullptr);
  WhenDialogShows([](QDialog& dialog) { dialog.reject(); });
  // A rejected dialog returns -1.
  EXPECT_EQ(form.Execute(), -1);
}

TEST_F(MachineSelection, MachinesWithoutTheirFirmwareAreGreyedNamedAndRefused) {
  // The variable is saved so it can be restored at the end, because the other tests rely on the
  // real firmware folder.
  const QByteArray rom_path = qgetenv("VARNIX_ROM_PATH");
  QTemporaryDir empty;
  qputenv("VARNIX_ROM_PATH", empty.path().toUtf8());
  Emulator.Catalogue.Items(2).FileName = "ZX/Spectrum48.cfg";  // "beta", first otherwise: its 48.rom is nowhere
  TMachinesForm form(nullptr, Emulator, false);
  const int rows = form.Machines->topLevelItemCount();
  ASSERT_EQ(rows, 5);
  // Machines that cannot run are moved to the end, so beta is the last of the five rows.
  QTreeWidgetItem* beta = form.Machines->topLevelItem(rows - 1);
  EXPECT_EQ(beta->data(0, Qt::UserRole).toInt(), 2) << "machines that can run come first";
  // Column 2 names the missing firmware file.
  EXPECT_TRUE(beta->text(2).contains("48.rom")) << beta->text(2).toStdString();
  EXPECT_EQ(beta->foreground(0).color(), QColor(Qt::gray));
  EXPECT_NE(form.SelectedIndex(), 2) << "a machine that can run is offered first";
  AutoAnswerDialogs() = true;  // the message saying where the files go closes itself
  form.Machines->setCurrentItem(beta);
  // Accepting a machine that cannot run shows the message and leaves the dialog rejected. The same
  // accept on the first row then succeeds.
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Rejected) << "not chosen: it would run black";
  form.Machines->setCurrentItem(form.Machines->topLevelItem(0));
  form.accept();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  AutoAnswerDialogs() = false;
  qputenv("VARNIX_ROM_PATH", rom_path);
}
