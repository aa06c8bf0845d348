/*
 * Tests the main window with a machine behind it: how host keys become virtual keys and scan
 * words, releasing keys on focus loss, the pause and acceleration keys, the status bar, the audio
 * fallback, unsmoothed scaling, dropped files, the tool-window menus, the resizing rules, tool
 * windows refusing exit or following machine state, command-line files and copying the screen
 * text. Some tests hand the form a local TRecordingComputer or TTestComputer through CreateMachine
 * and call BeforeCreateMachine while that machine still exists. Others let the emulator build a
 * catalogue machine by its index. Tests that register tool window classes unregister them all
 * afterwards, and changed environment variables and AutoAnswerDialogs are reset before the test
 * ends.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSlider>
#include <QTest>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "emulator/tool_windows.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/virtual_keys.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/main_form.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/tool_form.h"
#include "machines/spectrum/zx_spectrum48.h"
#include "machines/test/test_computer.h"
#include "output/draw_device.h"
#include "output/none_sounder.h"
#include "tests/support/test_paths.h"
#include "tests_host/host_test_support.h"
#include "tests_host/spectrum_screen.h"

namespace {
// A machine that records what the main window hands it.
class TRecordingComputer : public TComputer {
 public:
  // The 256 x 192 surface at 8 bits gives the renderer and the resize test a known picture
  // proportion.
  TRecordingComputer() {
    Display()->MainSurface()->SetSize(256, 192, 8);
  }
  const char* ClassName() const override { return "TRecordingComputer"; }
  // Records the virtual key and its direction, ignoring the shift state, so the test can compare
  // what the window sent.
  void KeyDown(uint16_t& key, TShiftState) override { Events.push_back({true, key}); }
  void KeyUp(uint16_t& key, TShiftState) override { Events.push_back({false, key}); }
  // Down and up scan words go into one vector; up words differ only by their high flag bits.
  void ScanKeyDown(uint16_t data) override { Scans.push_back(data); }
  void ScanKeyUp(uint16_t data) override { Scans.push_back(data); }
  // The defaulted == lets EXPECT_EQ compare whole event vectors.
  struct TEvent {
    bool Down;
    uint16_t Key;
    bool operator==(const TEvent&) const = default;
  };
  std::vector<TEvent> Events;
  std::vector<uint16_t> Scans;
};

// X11 key codes of an evdev keyboard.
constexpr uint32_t RightCtrlCode = 105, F10Code = 76, Keypad7Code = 79, PauseCode = 127, ACode = 38;
}  // namespace

TEST(MainWindow, KeysReachTheMachineAsVirtualKeysAndScanWords) {
  TRecordingComputer machine;
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  form.HostKey(Qt::Key_Control, Qt::ControlModifier, RightCtrlCode, "", true, false);
  form.HostKey(Qt::Key_F10, Qt::AltModifier, F10Code, "", true, false);
  form.HostKey(Qt::Key_7, Qt::KeypadModifier, Keypad7Code, "7", true, false);
  // Right Ctrl marks both RControl and the generic Control as down, but not LControl.
  EXPECT_TRUE(form.IsKeyDown(vk::RControl));
  EXPECT_TRUE(form.IsKeyDown(vk::Control));
  EXPECT_FALSE(form.IsKeyDown(vk::LControl));
  form.HostKey(Qt::Key_Control, Qt::NoModifier, RightCtrlCode, "", false, false);
  using E = TRecordingComputer::TEvent;
  EXPECT_EQ(machine.Events, (std::vector<E>{{true, vk::RControl}, {true, vk::F1 + 9}, {true, vk::Numpad0 + 7},
                                            {false, vk::RControl}}));
  // Scan word 0x11D is right Ctrl's extended code. 0x2044 is F10's 0x44 plus the 0x2000 flag for
  // Alt held. 0x47 is keypad 7. 0xC11D is the release: 0x11D with 0xC000 added.
  EXPECT_EQ(machine.Scans, (std::vector<uint16_t>{0x11D, 0x2044, 0x47, 0xC11D}));
  EXPECT_FALSE(form.IsKeyDown(vk::RControl));
  // Keys reaching the machine give it keyboard focus, which ReleaseKeys takes away in the next
  // test.
  EXPECT_TRUE(machine.KeyboardFocus);
  form.BeforeCreateMachine();
}

TEST(MainWindow, LosingFocusReleasesEveryKey) {
  TRecordingComputer machine;
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  form.HostKey(Qt::Key_A, Qt::NoModifier, ACode, "a", true, false);
  form.HostKey(Qt::Key_F10, Qt::NoModifier, F10Code, "", true, false);
  machine.Events.clear();
  // A KeyUp is sent for each held key in the order they were pressed, and then focus is cleared.
  form.ReleaseKeys();
  using E = TRecordingComputer::TEvent;
  EXPECT_EQ(machine.Events, (std::vector<E>{{false, 'A'}, {false, vk::F1 + 9}}));
  EXPECT_FALSE(form.IsKeyDown('A'));
  EXPECT_FALSE(machine.KeyboardFocus);
  form.BeforeCreateMachine();
}

TEST(MainWindow, PauseKeyAndMenuKeyDriveTheMachineNotItsKeyboard) {
  TRecordingComputer machine;
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  ASSERT_TRUE(machine.Active());
  // Pause toggles Active and adds the paused text to the title. The menu key sets acceleration
  // only while it is held. Neither key is passed on as a machine key event.
  form.HostKey(Qt::Key_Pause, Qt::NoModifier, PauseCode, "", true, false);
  EXPECT_FALSE(machine.Active());
  EXPECT_TRUE(form.windowTitle().endsWith(Tr("SPaused")));
  form.HostKey(Qt::Key_Menu, Qt::NoModifier, 135, "", true, false);
  EXPECT_TRUE(form.Driver().Acceleration());
  form.HostKey(Qt::Key_Menu, Qt::NoModifier, 135, "", false, false);
  EXPECT_FALSE(form.Driver().Acceleration());
  EXPECT_TRUE(machine.Events.empty());
  form.BeforeCreateMachine();
}

TEST(MainWindow, StatusBarHasTheSpeedPanelAndTheUsedIndicators) {
  TRecordingComputer machine;
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  EXPECT_TRUE(form.LedPanels().empty());  // a machine without indicators: the speed panel only
  // Marking the first indicator as used adds a panel once RebuildStatusBar runs.
  machine.Leds().Item(0).SetUsed(true);
  form.RebuildStatusBar();
  EXPECT_EQ(form.LedPanels().size(), 1u);
  // The speed text is shown exactly as the driver passes it.
  form.Driver().OnSpeedText("FPS: 50; Frequency: 3 500 000");
  EXPECT_EQ(form.SpeedPanel()->text().toStdString(), "FPS: 50; Frequency: 3 500 000");
  form.BeforeCreateMachine();
}

TEST(MainWindow, FailingAudioFallsBackToTheSilentOutputPacedByTheTimer) {
  // A driver name that does not exist makes audio fail. The end of the test sets it back to dummy,
  // as main does.
  qputenv("SDL_AUDIODRIVER", QByteArray("no-such-driver"));
  AutoAnswerDialogs() = true;  // the error message closes itself
  TTestComputer machine;
  machine.AfterConstruction();
  {
    TMainForm form(nullptr);
    AutoAnswerDialogs() = true;
    form.CreateMachine(machine);
    EXPECT_NE(dynamic_cast<TNoneSounder*>(form.Sounder()), nullptr);
    EXPECT_EQ(form.Driver().FramePeriod(), 20000u);  // 50 frames per second by the timer
    EXPECT_TRUE(machine.Active());
    form.BeforeCreateMachine();
  }
  AutoAnswerDialogs() = false;
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
}

TEST(MainWindow, PictureIsScaledWithoutSmoothing) {
  TTestComputer machine;
  machine.AfterConstruction();
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  form.Driver().RunOneFrame();
  TDirectDrawRenderer& picture = *form.Renderer();
  picture.Present(50, 2000000);
  QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage& frame = picture.Picture();
  // The test computer's frame is 96 x 64.
  ASSERT_EQ(frame.size(), QSize(96, 64));
  QRect area = picture.PictureRect();
  ASSERT_EQ(area.size(), picture.size());  // stretched over the whole picture area
  // The set holds every colour in the frame. Any shown pixel outside it counts as blended, which
  // is what smoothing between neighbours would produce.
  std::set<QRgb> colours;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) colours.insert(frame.pixel(x, y));
  int mismatches = 0, blended = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x)
      if (!colours.count(shown.pixel(area.left() + x, area.top() + y))) ++blended;
  // The middle of every picture pixel's cell shows that pixel.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      // Picture pixel x covers x*w/96 to (x+1)*w/96, so its middle is (2x+1)*w/192. For w = 480
      // and x = 0 that is 480/192, which is 2.
      QPoint middle(area.left() + (2 * x + 1) * area.width() / 192, area.top() + (2 * y + 1) * area.height() / 128);
      if (shown.pixel(middle) != frame.pixel(x, y)) ++mismatches;
    }
  EXPECT_EQ(blended, 0);
  EXPECT_EQ(mismatches, 0);
  form.BeforeCreateMachine();
}

TEST(MainWindow, DroppedFilesAreOpened) {
  QTemporaryDir folder;
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  TMainForm form(nullptr);
  AutoAnswerDialogs() = true;  // the message about the broken file closes itself
  form.Emulator().SetMachineIndex(0);
  ASSERT_NE(form.Machine(), nullptr);
  // "bad.vx" holds text that is not a document, so opening it must fail and show a message.
  std::string good = folder.filePath("good.vx").toStdString(), bad = folder.filePath("bad.vx").toStdString();
  form.Emulator().SaveDocumentAs(good, 0);
  QFile broken(QString::fromStdString(bad));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("group but not really");
  broken.close();
  // Both calls return true although the bad file is refused, so the result reports whether the
  // drop carried file URLs, not whether opening worked. Putting the good file second makes it the
  // latest open.
  for (const std::string& file : {bad, good}) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    EXPECT_TRUE(form.OpenDroppedFiles(data));
  }
  QMimeData text;
  text.setText("not a file");
  // Plain text without URLs is not taken as a drop of files.
  EXPECT_FALSE(form.OpenDroppedFiles(text));
  ASSERT_FALSE(form.Emulator().Common.RecentFiles.Items().empty());
  EXPECT_EQ(form.Emulator().Common.RecentFiles.Items().front(), good);
  EXPECT_EQ(form.Emulator().Common.RecentFiles.Items().size(), 1u);  // the broken one was refused
  // A failed open leaves the current machine in place.
  EXPECT_NE(form.Machine(), nullptr);
  AutoAnswerDialogs() = false;
}

TEST(MainWindow, ToolWindowsAreOfferedInTheMenuOfTheirPlacement) {
  RegisterToolWindows();
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  AutoAnswerDialogs() = true;
  {
    TMainForm form(nullptr);
    const int index = form.Emulator().Catalogue.IndexOf("ZX/Spectrum48.cfg", "");
    ASSERT_GE(index, 0);
    form.Emulator().SetMachineIndex(index);
    // The items of a menu as it is opened.
    auto items = [&form](const std::string& menu_id) {
      std::set<std::string> texts;
      for (QAction* entry : form.menuBar()->actions())
        if (entry->menu() && entry->text().toStdString() == Translate(menu_id)) {
          // The signal is emitted by hand because these menus are filled when they open. The
          // lambda collects every item text except separators.
          emit entry->menu()->aboutToShow();
          for (QAction* item : entry->menu()->actions())
            if (!item->isSeparator()) texts.insert(item->text().toStdString());
        }
      return texts;
    };
    // Monitor and input grabbing sit under Tools. Crack and the poke manager are placed under
    // Additions, and Additions holds nothing else.
    std::set<std::string> tools = items("SToolsMenuHint"), additions = items("SAdditionsMenuHint");
    EXPECT_TRUE(tools.count(Translate("SMonitorItem")));
    EXPECT_TRUE(tools.count(Translate("SGrabInputItem")));
    EXPECT_FALSE(tools.count(Translate("SCrackItem")));
    EXPECT_EQ(additions, (std::set<std::string>{Translate("SCrackItem"), Translate("SZXPokeManagerItem")}));
    // Opening the menus again does not pile up actions on the window.
    const auto actions = form.actions().size();
    items("SToolsMenuHint");
    items("SAdditionsMenuHint");
    EXPECT_EQ(form.actions().size(), actions);
    // The Windows menu lists the tool windows open when it is opened, no others.
    EXPECT_TRUE(items("SWindowsMenuHint").empty());
    QWidget* monitor = nullptr;
    for (int i = 0; i < form.Emulator().Forms.Count(); ++i)
      if (form.Emulator().Forms.Name(i) == "TMonitorForm") monitor = ToolWidget(form.Emulator().Forms.Item(i));
    ASSERT_NE(monitor, nullptr);
    monitor->show();
    EXPECT_EQ(items("SWindowsMenuHint"), std::set<std::string>{monitor->windowTitle().toStdString()});
    monitor->hide();
    EXPECT_TRUE(items("SWindowsMenuHint").empty());
    // The addresses for the desktop's browser and mail program.
    std::set<std::string> help = items("SHelpMenu");
    // Help items that open the browser or mail program end with "...".
    EXPECT_TRUE(help.count(Translate("SItemWebSite") + "..."));
    EXPECT_TRUE(help.count(Translate("SItemSendMail") + "..."));
  }
  AutoAnswerDialogs() = false;
  // Names are copied first, so the loop that unregisters does not walk the collection it changes.
  std::vector<std::string> names;
  for (const TToolWindowClass& c : ToolWindowClasses()) names.push_back(c.Name);
  for (const std::string& name : names) UnregisterToolWindowClass(name);
}

TEST(MainWindow, ResizingKeepsTheProportionAndFitsToWholeScales) {
  TRecordingComputer machine;  // a 256 x 192 picture
  TMainForm form(nullptr);
  form.CreateMachine(machine);
  form.show();
  // The short wait lets show and the first layout settle before the sizes are read.
  QTest::qWait(20);
  auto picture = [&form] { return form.Renderer()->size(); };
  struct TCase {
    int Proportion;
    bool FitToNearest;
    QSize Drag;  // the window's new size
    std::function<bool(QSize)> Holds;
    const char* Rule;
  } cases[] = {
      {1, false, {700, 420}, [](QSize s) { return std::abs(s.height() * 4 - s.width() * 3) <= 4; }, "4 : 3"},
      {0, false, {500, 700}, [](QSize s) { return std::abs(s.height() * 256 - s.width() * 192) <= 256; }, "the picture's"},
      {0, true, {600, 560}, [](QSize s) { return s.width() % 256 == 0; }, "whole scales"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rule);
    form.Emulator().Common.Proportion = c.Proportion;
    form.Emulator().Common.FitToNearest = c.FitToNearest;
    form.resize(c.Drag);
    // The renderer's size follows the resize only after the event loop has run.
    QTest::qWait(50);
    EXPECT_TRUE(c.Holds(picture())) << picture().width() << " x " << picture().height();
  }
  form.BeforeCreateMachine();
}

namespace {
// A tool window that may refuse the program's end.
class TRefusingWindow : public TToolWindow {
 public:
  // The static flag lets the test switch the answer for an instance that only the factory creates.
  bool CanClose() override { return Allowed; }
  static inline bool Allowed = false;
};
}  // namespace

TEST(MainWindow, ExitAsksTheToolWindows) {
  // Only the name and the factory are given; the other fields are left null.
  RegisterToolWindowClass({"TRefusingWindow", nullptr, [] { return std::make_unique<TRefusingWindow>(); }, nullptr});
  {
    TMainForm form(nullptr);
    form.Emulator().SetMachineIndex(form.Emulator().Catalogue.IndexOf("Test/TestComputer.cfg", ""));
    // With exit confirmation off, no question dialog comes before the tool windows are asked.
    form.Emulator().Common.ExitConfirmation = false;
    form.show();
    TRefusingWindow::Allowed = false;
    form.close();
    EXPECT_TRUE(form.isVisible()) << "a tool window refused";
    TRefusingWindow::Allowed = true;
    form.close();
    EXPECT_FALSE(form.isVisible());
  }
  UnregisterToolWindowClass("TRefusingWindow");
}

TEST(MainWindow, MonitorAndMachineWindowsFollowTheMachine) {
  RegisterToolWindows();
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  {
    TMainForm form(nullptr);
    // Connects the tool windows to this driver; it is disconnected again before the form is
    // destroyed.
    ToolHost().SetDriver(&form.Driver());
    form.Emulator().SetMachineIndex(form.Emulator().Catalogue.IndexOf("Test/TestComputer.cfg", ""));
    QWidget *monitor = nullptr, *machine_window = nullptr;
    for (int i = 0; i < form.Emulator().Forms.Count(); ++i) {
      if (form.Emulator().Forms.Name(i) == "TMonitorForm") monitor = ToolWidget(form.Emulator().Forms.Item(i));
      if (form.Emulator().Forms.Name(i) == "TMachineForm") machine_window = ToolWidget(form.Emulator().Forms.Item(i));
    }
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(machine_window, nullptr);
    monitor->show();
    machine_window->show();
    auto* acceleration = machine_window->findChild<QAbstractButton*>("Acceleration");
    auto* brightness = monitor->findChild<QSlider*>("Brightness");
    ASSERT_NE(acceleration, nullptr);
    ASSERT_NE(brightness, nullptr);
    // The menu key accelerates: the window shows it at once.
    form.HostKey(Qt::Key_Menu, Qt::NoModifier, 135, "", true, false);
    EXPECT_TRUE(acceleration->isChecked());
    form.HostKey(Qt::Key_Menu, Qt::NoModifier, 135, "", false, false);
    EXPECT_FALSE(acceleration->isChecked());
    // Changes nobody announces show on a later tick of the windows' timer
    // (a busy host may delay the ticks, hence the generous wait).
    form.Machine()->Display()->SetBrightness(20);
    // Brightness and a direct SetAcceleration call are not announced, so the loop waits up to 100
    // refresh intervals for the timer to pick them up.
    form.Driver().SetAcceleration(true);
    for (int i = 0; i < 100 && !(acceleration->isChecked() && brightness->value() == 20); ++i)
      QTest::qWait(TToolForm::RefreshInterval);
    EXPECT_TRUE(acceleration->isChecked());
    EXPECT_EQ(brightness->value(), 20);
    // The monitor keeps refreshing while it is shown.
    EXPECT_TRUE(static_cast<TToolForm*>(monitor)->RefreshesWhileShown());
    form.Driver().SetAcceleration(false);
    ToolHost().SetDriver(nullptr);
  }
  std::vector<std::string> names;
  for (const TToolWindowClass& c : ToolWindowClasses()) names.push_back(c.Name);
  for (const std::string& name : names) UnregisterToolWindowClass(name);
}

TEST(MainWindow, FileOnTheCommandLineBuildsTheMachineItNeeds) {
  QTemporaryDir folder;
  const QString snapshot = folder.filePath("HelloWorld.z80");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(TestDataFile("programs/zx/HelloWorld.z80")), snapshot));
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  TMainFormOptions options;
  options.CommandLineFile = snapshot.toStdString();
  // The command-line file should choose and build the machine itself, with no machine selected in
  // the settings.
  options.Automatic = true;  // a window that should not appear would close itself
  TErrorRecorder errors;
  TMainForm form(nullptr, options);
  form.LoadConfig();  // no machine yet, as on a first start
  AutoAnswerDialogs() = false;
  ASSERT_NE(form.Machine(), nullptr);
  auto* spectrum = dynamic_cast<TZXSpectrum48*>(form.Machine());
  ASSERT_NE(spectrum, nullptr);
  EXPECT_STREQ(form.Machine()->ClassName(), "TZXSpectrum48") << "the model its header names";
  EXPECT_EQ(form.Emulator().Document.FileName, snapshot.toStdString());
  EXPECT_TRUE(errors.Errors.empty());
  // A hundred frames give the snapshot time to print its text before the screen is read.
  for (int i = 0; i < 100; ++i) form.Driver().RunOneFrame();
  std::string screen;
  // The screen text is collected only so a failure message can show what was on the screen.
  for (const std::string& line : SpectrumScreenLines(*spectrum)) screen += line + "\n";
  EXPECT_TRUE(SpectrumScreenShows(*spectrum, "Hello, World!")) << screen;
  form.BeforeCreateMachine();
}

// View > Copy screen text puts the lines the machine's screen shows on the
// clipboard: a Spectrum 48K at its start-up prompt.
TEST(MainWindow, CopyScreenTextFillsTheClipboard) {
  qputenv("SDL_AUDIODRIVER", QByteArray("dummy"));
  // Setting the firmware path lets the catalogue machine be built; it is cleared again at the end.
  Folders().SetRomPath(RomFolder());
  {
    TMainForm form(nullptr);
    const int index = form.Emulator().Catalogue.IndexOf("ZX/Spectrum48.cfg", "");
    ASSERT_GE(index, 0);
    form.Emulator().SetMachineIndex(index);
    ASSERT_NE(form.Machine(), nullptr);
    // A hundred and fifty frames let the machine reach its start-up prompt before the text is
    // copied.
    for (int frame = 0; frame < 150; ++frame) form.Driver().RunOneFrame();
    // Starting from "old" means a command that left the clipboard alone would fail the line count.
    QGuiApplication::clipboard()->setText("old");
    QAction* copy = nullptr;
    for (QAction* entry : form.menuBar()->actions())
      if (entry->menu() && entry->text().toStdString() == Translate("SViewMenu")) {
        // The View menu fills its items and their enabled state when it opens, so the command only
        // exists after this signal.
        emit entry->menu()->aboutToShow();
        for (QAction* item : entry->menu()->actions())
          if (item->text().toStdString() == Translate("SCopyScreenTextItem")) copy = item;
      }
    ASSERT_NE(copy, nullptr) << "the View menu offers the command";
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 25) << "24 rows, the last one ending with a line break";
    EXPECT_EQ(lines[23], QString::fromUtf8("\xC2\xA9 1982 Sinclair Research Ltd"));
    EXPECT_TRUE(lines[24].isEmpty());
  }
  Folders().SetRomPath("");
}
