// The desktop never dies on an error: every failing path a user can reach
// is reported and the window goes on running frames.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "host/dialogs.h"
#include "host/direct_sound_sounder.h"
#include "host/main_form.h"
#include "host/settings_form.h"
#include "host_tools/error_guard.h"
#include "tests/support/test_paths.h"
#include "tests_host/host_test_support.h"

namespace fs = std::filesystem;

namespace {
class DesktopGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
    AutoAnswerDialogs() = true;
    ASSERT_TRUE(Folder.isValid());
  }
  void TearDown() override { AutoAnswerDialogs() = false; }

  // A main window running a machine of the catalogue; its messages answer themselves.
  std::unique_ptr<TMainForm> RunningWindow(const std::string& machine = "Test/TestComputer.cfg") {
    auto form = std::make_unique<TMainForm>(nullptr);
    AutoAnswerDialogs() = true;  // the window takes the setting from its options
    form->Emulator().SetMachineIndex(form->Emulator().Catalogue.IndexOf(machine, ""));
    EXPECT_NE(form->Machine(), nullptr);
    return form;
  }
  std::string Path(const std::string& name) const { return Folder.filePath(QString::fromStdString(name)).toStdString(); }

  // Runs the settings window, lets the test change it, presses a button of it and closes it.
  void InSettings(TMainForm& form, const std::function<void(TSettingsForm&)>& change, const QString& button) {
    bool ran = false;
    WhenDialogShows([&](QDialog& dialog) {
      auto* settings = dynamic_cast<TSettingsForm*>(&dialog);
      ASSERT_NE(settings, nullptr);
      change(*settings);
      for (QPushButton* push : settings->findChildren<QPushButton*>())
        if (push->text() == button) QTest::mouseClick(push, Qt::LeftButton);
      EXPECT_TRUE(settings->isVisible()) << "the window stays open to correct the setting";
      ran = true;
      settings->reject();
    });
    CommandAction(form, "SSettingsItem")->trigger();
    EXPECT_TRUE(ran);
  }

  TErrorRecorder Errors;
  QTemporaryDir Folder;
};
}  // namespace

TEST_F(DesktopGuard, ErrorsOfEventsTimersAndButtonsAreReportedAndTheProgramGoesOn) {
  auto form = RunningWindow();
  // Timers of their own: a one-shot timer made by QTimer::singleShot would be
  // left undeleted by an error thrown through it.
  QTimer failing, aborting;
  for (QTimer* timer : {&failing, &aborting}) timer->setSingleShot(true);
  QObject::connect(&failing, &QTimer::timeout, [] { throw EEmulatorError("a timer failed"); });
  QObject::connect(&aborting, &QTimer::timeout, [] { throw EAbort(); });  // reported where it arose: silent here
  failing.start(0);
  aborting.start(0);
  QPushButton button("press");
  // Buttons are wired through Guarded, as the windows wire theirs: an error
  // thrown through the toolkit's own mouse handling would leave its event behind.
  QObject::connect(&button, &QPushButton::clicked, Guarded([] { throw std::runtime_error("a button failed"); }));
  button.show();
  QTest::qWait(20);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_TRUE(Errors.Contains("a timer failed"));
  EXPECT_TRUE(Errors.Contains("a button failed"));
  EXPECT_EQ(Errors.Errors.size(), 2u);
  EXPECT_TRUE(RunsFrames(*form));
}

TEST_F(DesktopGuard, SaveAfterOpeningASnapshotAsksForANameAndWritesADocumentThatOpensAgain) {
  const std::string snapshot = Path("HelloWorld.z80");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(TestDataFile("programs/zx/HelloWorld.z80")),
                          QString::fromStdString(snapshot)));
  auto form = RunningWindow("ZX/Spectrum48.cfg");
  form->OpenFile(snapshot);
  ASSERT_NE(form->Machine(), nullptr);
  EXPECT_STREQ(form->Machine()->ClassName(), "TZXSpectrum48");
  // The snapshot has no exporter: Save asks (the dialog takes its proposal) instead of failing.
  CommandAction(*form, "SSaveStateItem")->trigger();
  ASSERT_TRUE(Errors.Errors.empty()) << Errors.Errors.front();
  const std::string document = Path("HelloWorld.vx");
  ASSERT_TRUE(FileExists(document)) << "proposed: the snapshot's name as a document";
  EXPECT_EQ(form->Emulator().Document.FileName, document);
  // Now the document has its format: Save writes again without asking.
  fs::remove(document);
  CommandAction(*form, "SSaveStateItem")->trigger();
  EXPECT_TRUE(FileExists(document));
  form->OpenFile(document);
  EXPECT_TRUE(Errors.Errors.empty());
  EXPECT_EQ(form->Emulator().Common.RecentFiles.Items().front(), document);
  EXPECT_TRUE(RunsFrames(*form));
}

TEST_F(DesktopGuard, SavingWhereNoFileCanBeWrittenSaysWhyAndGoesOn) {
  auto form = RunningWindow();
  TEmulatorDocument& document = form->Emulator().Document;
  const std::string place = "/proc/varnix-no-such-folder/state.vx";  // not even root writes here
  document.FileName = place;
  document.Untitled = false;
  document.ExporterIndex = Exporters().IndexOf("TEmulatorMainBinaryExporter");
  CommandAction(*form, "SSaveStateItem")->trigger();
  ASSERT_EQ(Errors.Errors.size(), 1u);
  EXPECT_TRUE(Errors.Contains(Translate("SDocumentNotSaved") + " " + place)) << Errors.Errors.front();
  EXPECT_TRUE(Errors.Contains("Cannot create file")) << "and why: " << Errors.Errors.front();
  EXPECT_TRUE(RunsFrames(*form));
}

TEST_F(DesktopGuard, SettingsWithAnOverlongFolderOrAnUnwritableDesktopSayWhyAndApplyTheRest) {
  auto form = RunningWindow();
  // The desktop folder lies under a plain file: nobody can create it.
  QFile blocker(Folder.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("XDG_DESKTOP_DIR", Folder.filePath("file/Desktop").toUtf8());
  qputenv("XDG_DATA_HOME", Folder.filePath("share").toUtf8());  // not the user's menu
  const std::string programmes = form->Emulator().Common.CustomProgrammesDirectory;
  form->Emulator().Common.ExitConfirmation = true;
  InSettings(*form, [](TSettingsForm& settings) {
    settings.DefaultProgrammes->setChecked(false);
    settings.Programmes->setText(QString(5000, QChar('x')));  // is_directory would throw
    settings.Shortcut->setChecked(true);
    settings.ExitConfirmation->setChecked(false);
  }, Tr("SOkayButton"));
  qunsetenv("XDG_DESKTOP_DIR");
  qunsetenv("XDG_DATA_HOME");
  ASSERT_EQ(Errors.Errors.size(), 1u);
  EXPECT_TRUE(Errors.Contains(Translate("SDesktopFileNotWritten"))) << Errors.Errors.front();
  EXPECT_TRUE(Errors.Contains("file/Desktop/varnix.desktop")) << Errors.Errors.front();
  EXPECT_FALSE(form->Emulator().Common.ExitConfirmation) << "the other settings were applied";
  EXPECT_EQ(form->Emulator().Common.CustomProgrammesDirectory, programmes) << "no such folder: kept";
  EXPECT_TRUE(RunsFrames(*form));
}

TEST_F(DesktopGuard, SoundFormatsTheDeviceRefusesAreReportedAndTheMachineRunsOn) {
  // SDL's disk output opens its file at every opening of the device: a file
  // that cannot be created makes the device refuse every format.
  qputenv("SDL_AUDIODRIVER", QByteArray("disk"));
  qputenv("SDL_DISKAUDIOFILE", Folder.filePath("sound.raw").toUtf8());
  {
    auto form = RunningWindow();
    auto* streaming = dynamic_cast<TDirectSoundSounder*>(form->Sounder());
    ASSERT_NE(streaming, nullptr) << "the disk output opened";
    qputenv("SDL_DISKAUDIOFILE", QByteArray("/proc/varnix-no-such-folder/sound.raw"));
    const int rate = streaming->Frequency();
    InSettings(*form, [rate](TSettingsForm& settings) {
      settings.Frequency->setCurrentIndex(settings.Frequency->findData(rate == 22050 ? 44100 : 22050));
    }, Tr("SApplyButton"));
    ASSERT_FALSE(Errors.Errors.empty());
    EXPECT_TRUE(Errors.Contains("refuses")) << Errors.Errors.front();
    EXPECT_TRUE(RunsFrames(*form)) << "paced by the timer without a device";
  }
  qunsetenv("SDL_DISKAUDIOFILE");
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
}

TEST_F(DesktopGuard, ControlPanelThatCannotBeBuiltIsReportedAndTheMachineRunsWithoutIt) {
  const std::string data = Path("data");
  fs::create_directories(data + "/Machines");
  fs::create_symlink(std::string(VARNIX_BUILD_DIR) + "/data/Languages", data + "/Languages");
  CompileDescription("Name = \"Broken panel\"\r\nClass = \"TTestComputer\"\r\ngroup Bitmaps\r\n"
                     "  UpBitmap = \"missing.png\"\r\nend\r\n",
                     data + "/Machines/Broken.cfg");
  Folders().SetDataRoot(data);
  {
    auto form = std::make_unique<TMainForm>(nullptr);
    AutoAnswerDialogs() = true;
    form->Emulator().SetMachineIndex(0);
    ASSERT_NE(form->Machine(), nullptr);
    EXPECT_EQ(form->ControlPanel(), nullptr);
    ASSERT_EQ(Errors.Errors.size(), 1u);
    EXPECT_TRUE(Errors.Contains(Translate("SControlPanelNotBuilt"))) << Errors.Errors.front();
    EXPECT_TRUE(RunsFrames(*form));
  }
  Folders().SetDataRoot("");
}

TEST_F(DesktopGuard, ExitSignalsCloseTheWindowAsExitDoesAndSaveTheState) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    fs::remove(Folders().AutosaveFile());
    auto form = RunningWindow();
    form->Emulator().Common.ExitConfirmation = true;  // a signal asks nobody
    form->CloseOnExitSignals();
    form->show();
    ASSERT_TRUE(RunsFrames(*form));
    std::raise(signal);
    for (int i = 0; i < 100 && form->isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(FileExists(Folders().AutosaveFile())) << "the automatic document was written";
  }
}
