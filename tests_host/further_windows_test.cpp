/*
 * Widget tests for the smaller host windows and their helpers: the program browser's listing,
 * opening a chosen program from the main window, the tips window's rotation, the about window,
 * raising the process priority, and reading and applying the interface scale and font. Each test
 * builds its own settings object or temporary folder, so results do not carry over between tests.
 * The exceptions are the application font and AutoAnswerDialogs, which are global; tests that
 * change them put them back before they end. Dialogs opened by the main window are driven by
 * WhenDialogShows, which queues its callback so that it acts only once exec has started.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

#include "emulator/emulator.h"
#include "framework/common_settings.h"
#include "framework/settings_tree.h"
#include "framework/stream.h"
#include "host/about_form.h"
#include "host/dialogs.h"
#include "host/interface_scale.h"
#include "host/main_form.h"
#include "host/process_priority.h"
#include "host/program_browser_form.h"
#include "host/tips_form.h"
#include "tests_host/host_test_support.h"

namespace {
// Creates a one-byte file. Only the file's name and its existence matter to the listing, not what
// it contains.
void Touch(const QTemporaryDir& folder, const char* name) {
  WriteWholeFile(folder.filePath(name).toStdString(), "x", 1);
}

// Collects the list's texts in display order so they can be compared with a vector in one
// EXPECT_EQ.
std::vector<std::string> Rows(const QListWidget& list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list.count(); ++i) rows.push_back(list.item(i)->text().toStdString());
  return rows;
}
}  // namespace

TEST(ProgramBrowser, ListsTheProgramFilesOfTheFolderOnly) {
  QTemporaryDir folder;
  // The names mix upper- and lower-case extensions, a text file and a name with no extension, so
  // the filter is tested on both case and type.
  for (const char* name : {"b.SNA", "a.vx", "notes.txt", "Z.z80", "tape"}) Touch(folder, name);
  ASSERT_TRUE(QDir(folder.path()).mkdir("inner.sna"));  // a folder, whatever its name
  // "Z.z80" comes before "a.vx", so the expected order is by character code, with upper case
  // first. "b.SNA" is listed, so extensions match in any case. notes.txt, tape and the inner.sna
  // folder are all left out.
  const std::vector<std::string> expected = {"Z.z80", "a.vx", "b.SNA"};
  EXPECT_EQ(ListProgramFiles(folder.path().toStdString(), ProgramFileExtensions()), expected);
  TProgramBrowserForm form(nullptr, folder.path().toStdString());
  EXPECT_EQ(Rows(*form.Files), expected);
  // The first row is selected as soon as the form opens, so ChosenFile is the full path of Z.z80
  // and Ok starts enabled.
  EXPECT_EQ(form.ChosenFile(), folder.filePath("Z.z80").toStdString());
  EXPECT_TRUE(form.Ok->isEnabled());
  QTemporaryDir empty;
  // Switching to an empty folder clears the list, disables Ok, shows the Empty label and makes
  // ChosenFile return an empty string.
  form.SetFolder(empty.path().toStdString());
  EXPECT_EQ(form.Files->count(), 0);
  EXPECT_FALSE(form.Ok->isEnabled());
  EXPECT_FALSE(form.Empty->isHidden());
  EXPECT_EQ(form.ChosenFile(), "");
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ListProgramFiles(folder.filePath("missing").toStdString(), ProgramFileExtensions()).empty());
}

TEST(MainWindow, ProgramBrowserOpensTheChosenFileWithRecognition) {
  QTemporaryDir folder;
  TMainForm form(nullptr);
  form.Emulator().SetMachineIndex(0);
  ASSERT_NE(form.Machine(), nullptr);
  const std::string document = folder.filePath("saved.vx").toStdString();
  // Saving writes a real document, so opening it can succeed. "another.vx" sorts before "saved.vx"
  // and would be the first row, which is why the callback must select the right row.
  form.Emulator().SaveDocumentAs(document, 0);
  Touch(folder, "another.vx");
  TCommonSettings& common = form.Emulator().Common;
  // With both lists emptied, the front of RecentFiles can only be the file the browser opened, and
  // the folder added below is the only recent one.
  common.RecentFiles.Clear();
  common.RecentFolders.Clear();
  common.AddRecentFolder(folder.path().toStdString());  // the browser starts there
  WhenDialogShows([](QDialog& dialog) {
    auto* browser = dynamic_cast<TProgramBrowserForm*>(&dialog);
    // Any other dialog is rejected, so an unexpected window cannot leave exec waiting forever.
    if (!browser) return dialog.reject();
    auto found = browser->Files->findItems("saved.vx", Qt::MatchExactly);
    if (!found.isEmpty()) browser->Files->setCurrentItem(found.front());
    dialog.accept();
  });
  form.ShowProgramBrowser();
  ASSERT_FALSE(common.RecentFiles.Items().empty());
  EXPECT_EQ(common.RecentFiles.Items().front(), document);
}

// Each case gives a stored LastTip and the tip index expected to be shown. 0 leads to 1 and 3
// leads to 4. 4 behaves like the out-of-range 99 and -1: it starts over at tip 0.
TEST(TipsWindow, ShowsTheTipAfterTheLastOneAndKeepsTheStartupChoice) {
  struct TCase {
    int32_t LastTip;
    size_t Shown;
  } cases[] = {{0, 1}, {3, 4}, {4, 0}, {99, 0}, {-1, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LastTip);
    TCommonSettings settings;
    settings.LastTip = c.LastTip;
    TTipsForm form(nullptr, settings);
    EXPECT_EQ(form.Tip->text(), Tr(TipIdentifiers()[c.Shown]));
    // Showing a tip writes its index back into the settings, so the next window continues from
    // that tip.
    EXPECT_EQ(settings.LastTip, int32_t(c.Shown));
    form.Next->click();
    // Next advances modulo the tip count. For example, LastTip 3 shows 4 and a click stores (4 +
    // 1) % size.
    EXPECT_EQ(settings.LastTip, int32_t((c.Shown + 1) % TipIdentifiers().size()));
    EXPECT_EQ(form.Tip->text(), Tr(TipIdentifiers()[size_t(settings.LastTip)]));
  }
  TCommonSettings settings;
  TTipsForm form(nullptr, settings);
  // Default settings leave the startup box unchecked. A click writes straight into the settings
  // object passed to the form, with no confirming step.
  EXPECT_FALSE(form.ShowAtStartup->isChecked());
  form.ShowAtStartup->click();
  EXPECT_TRUE(settings.ShowTipsAtStartup);
}

TEST(AboutWindow, ShowsTitleVersionAndLicence) {
  TAboutForm form(nullptr);
  EXPECT_EQ(form.Title->text(), Tr("SApplicationTitle"));
  // Only containment is checked, because the label may surround the version with other text.
  EXPECT_TRUE(form.Version->text().contains(QString::fromLatin1(ProgramVersion())));
  EXPECT_EQ(form.Licence->text(), Tr("SAboutLicence"));
}

TEST(HighPriority, RaisesThePriorityAndRestoresTheOriginalOne) {
  const int original = getpriority(PRIO_PROCESS, 0);
  TProcessPriority priority;
  // Apply(true) reports whether the raise succeeded. When it succeeds, a process already running
  // at a lower nice value than RaisedNice keeps that value, hence the std::min.
  const bool raised = priority.Apply(true);
  // An unprivileged user may be refused; then nothing changes.
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), raised ? std::min(original, TProcessPriority::RaisedNice) : original);
  EXPECT_EQ(priority.Raised(), raised);
  // Going back to the value captured before is expected to succeed, because raising the nice value
  // needs no privilege.
  EXPECT_TRUE(priority.Apply(false));
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), original);
  EXPECT_FALSE(priority.Raised());
}

TEST(InterfaceScale, IsReadFromTheSettingsFileAndTheFontAppliedAtOnce) {
  QTemporaryDir folder;
  const std::string file = folder.filePath("Varnix.config").toStdString();
  EXPECT_EQ(ReadInterfaceScale(file).FontSize, 10);  // no file: the defaults
  {
    // The block closes the filer before ReadInterfaceScale opens the same file.
    TQrBinaryGroupFiler settings(file);
    settings.Writer().WriteInteger("ScaleM", 140);
    settings.Writer().WriteInteger("ScaleD", 100);
    settings.Writer().WriteInteger("FontSize", 14);
  }
  const TInterfaceScale scale = ReadInterfaceScale(file);
  EXPECT_EQ(scale.ScaleM, 140);
  EXPECT_EQ(scale.ScaleD, 100);
  EXPECT_EQ(scale.FontSize, 14);
  struct TCase {
    int32_t M, D;
    double Factor;
  } cases[] = {{100, 100, 1.0}, {140, 100, 1.4}, {300, 100, 3.0}, {900, 100, 3.0}, {50, 100, 1.0}, {100, 0, 1.0}};
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(InterfaceScaleFactor(c.M, c.D), c.Factor) << c.M << "/" << c.D;

  const QFont before = QApplication::font();
  // The point size is held between 8 and 30: asking for 4 applies 8, and asking for 40 applies 30.
  for (auto [asked, applied] : {std::pair{14, 14}, {4, 8}, {40, 30}}) {
    ApplyInterfaceFont(asked);
    EXPECT_EQ(QApplication::font().pointSize(), applied);
  }
  // The font is application-wide, so it is restored for the tests that follow.
  QApplication::setFont(before);
}

TEST(MainWindow, TipsAppearAtStartOnlyWhenAskedFor) {
  const QFont font = QApplication::font();  // the start applies the font size
  for (bool asked : {false, true}) {
    QTemporaryDir folder;
    // The settings file names the test machine and a ShowTipsAtStartup value, so LoadConfig builds
    // a machine and decides about tips from the file alone.
    TQrBinaryGroupFiler settings(folder.filePath("Varnix.config").toStdString(), false);
    settings.Writer().BeginGroup("Common");
    settings.Writer().WriteString("Machine", "Test/TestComputer.cfg");
    settings.Writer().WriteBoolean("ShowTipsAtStartup", asked);
    settings.Writer().WriteInteger("LastTip", 0);
    settings.Writer().EndGroup("Common");
    TMainForm form(&settings);
    AutoAnswerDialogs() = true;  // every window of the start closes itself
    form.LoadConfig();
    // Showing a tip stores its index, so LastTip moving from 0 to 1 is the trace that the tips
    // window opened, and 0 shows that it did not.
    EXPECT_EQ(form.Emulator().Common.LastTip, asked ? 1 : 0) << asked;
  }
  AutoAnswerDialogs() = false;
  QApplication::setFont(font);
}
