#pragma once
// The main window: menus, tool bar, the picture, the status bar with the
// speed line and the machine's indicators. It answers the emulator's
// questions (TEmulatorHost), drives the frame loop from a timer, routes keys
// and the mouse to the machine, and owns the renderer and the sound output.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emulator/emulator_host.h"
#include "emulator/frame_driver.h"
#include "host/control_panel_form.h"
#include "host/desktop_integration.h"
#include "host/process_priority.h"

class QAction;
class QActionGroup;
class QLabel;
class QMimeData;
class QMenu;
class QToolBar;
class TComputer;
class TSdlJoystick;
class TDirectDrawRenderer;
class TEmulator;
class TEmulatorSounder;
class TExitSignals;
class TQrGroupFiler;

// Options of automated runs (tests and scripts); all off for the user.
struct TMainFormOptions {
  std::string CommandLineFile;
  int64_t ScreenshotFrames = -1;  // grab the window after this many frames
  std::string ScreenshotFile;
  int64_t ExitAfterFrames = -1;   // close the window after this many frames
  double ExitAfterSeconds = -1;   // close after this much time
  bool SpeedLog = false;          // print every speed line to standard output
  bool Accelerate = false;
  bool Automatic = false;         // dialogs answer themselves
};

class TMainForm : public QMainWindow, public TEmulatorHost {
 public:
  TMainForm(TQrGroupFiler* settings, TMainFormOptions options = {});
  ~TMainForm() override;

  // Runs the start-up choice of machine (the window is shown first).
  void LoadConfig();

  // TEmulatorHost
  void ShowMessage(const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& caption, const std::string& text, bool& ask_again) override;
  void ConfirmProgramFile(TSpecialOpenFile& window) override;
  int ChooseMachine() override;
  bool IsKeyDown(uint16_t virtual_key) override;
  bool IsCapsLockOn() override;
  THostJoystick HostJoystick() override;
  void BeforeCreateMachine() override;
  void CreateMachine(TMachine& machine) override;
  void SaveOutputSettings(TQrWriter& writer) override;

  // Keys as the picture area receives them; true when used.
  bool HostKey(int qt_key, Qt::KeyboardModifiers modifiers, uint32_t native_scan_code, const QString& text,
               bool down, bool auto_repeat);
  // Releases every held key (focus lost).
  void ReleaseKeys();

  void SetAcceleration(bool on);
  void SetFullScreen(bool on);
  void TogglePause();
  void Reset();
  void Relayout();
  void RebuildStatusBar();
  void ShowSettings();
  void ChooseMachineCommand(bool similar);
  void OpenFile(const std::string& file_name);
  // Opens the first local file of dropped data; false when there is none.
  bool OpenDroppedFiles(const QMimeData& data);
  void ChangeSounder(int registry_index);
  // The control panel of a machine whose description has a panel picture.
  void ShowControlPanel();
  TControlPanelForm* ControlPanel() const { return Panel; }
  void ShowProgramBrowser();
  void ShowTips();
  void ShowAbout();
  // Puts the text the machine's screen shows on the clipboard.
  void CopyScreenText();
  // "HighPriority" and the font size, after loading and after the settings window.
  void ApplyCommonSettings();
  // Saves everything that is saved at exit (once).
  void SaveAtExit();
  // SIGTERM, SIGHUP and SIGINT close the window as Exit does, without questions.
  void CloseOnExitSignals();
  // The tool windows, the machine and the commands show the machine as it is
  // now (after a document was loaded, acceleration switched...).
  void RefreshAll();

  TEmulator& Emulator() { return *Emu; }
  TFrameDriver& Driver() { return FrameDriver; }
  TDirectDrawRenderer* Renderer() const { return Picture; }
  TEmulatorSounder* Sounder() const { return Output.get(); }
  TComputer* Machine() const { return CurrentMachine; }
  QLabel* SpeedPanel() const { return SpeedLabel; }
  const std::vector<QLabel*>& LedPanels() const { return LedLabels; }
  bool FullScreen() const { return IsFullScreenMode; }
  bool Grabbing() const { return GrabInput; }
  const TProcessPriority& Priority() const { return ProcessPriority; }

  int32_t ScaleM = 100, ScaleD = 100, FontSizeSetting = 10;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  // Whether the window may close: the exit question and the tool windows.
  bool MayClose();
  void Retranslate();
  void UpdateCaption();
  void UpdateCommands();
  void ActiveChanged(bool active);
  void FrameStep();
  void ScheduleFrames();
  void AfterFrame();
  void StartGrab();
  void ReleaseInput();
  void LoadState();
  void SaveState(bool save_as);
  // Saves with that exporter (-1: the document's); a failure says that the old file stays and why.
  void SaveDocument(const std::string& file_name, int exporter_index);
  void RebuildRecentFiles();
  void RebuildMonitorMenu();
  void RecreateSounder();
  std::string MachineName() const;
  void PrintSoundClock();
  QAction* AddAction(QMenu* menu, const std::string& id, std::function<void()> handler);

  // The settings group of the window's placement.
  static constexpr const char* PlacementGroup = "MainForm";

  TQrGroupFiler* Settings;
  TMainFormOptions Options;
  std::unique_ptr<TEmulator> Emu;
  TFrameDriver FrameDriver;
  QTimer FrameTimer;
  TDirectDrawRenderer* Picture = nullptr;
  std::unique_ptr<TEmulatorSounder> Output;
  TComputer* CurrentMachine = nullptr;
  TDesktopIntegration Desktop;
  QPointer<TControlPanelForm> Panel;
  std::unique_ptr<TSdlJoystick> Joystick;  // opened when a machine first asks
  TProcessPriority ProcessPriority;

  std::map<uint16_t, uint16_t> HeldKeys;  // virtual key -> scan word
  bool CapsLock = false;
  bool GrabInput = false;
  bool IsFullScreenMode = false;
  bool ExitSaved = false;
  bool ClosingBySignal = false;
  bool RelayoutPending = false;
  bool OwnsErrorReport = false;  // the window shows the tool windows' errors
  QSize LastPictureSize;         // the picture area after the last relayout
  std::unique_ptr<TExitSignals> ExitSignals;
  bool SpeedTextPending = false;
  bool SoundClockStarted = false;
  uint64_t SoundClockSamples = 0;
  QRect NormalGeometry;
  Qt::WindowStates NormalState;

  QToolBar* Tools = nullptr;
  QMenu* ToolsMenu = nullptr;  // fixed items, then the connected tool windows
  QMenu* AdditionsMenu = nullptr;  // tool windows placed there
  QMenu* HelpMenu = nullptr;        // tool windows placed there, then fixed items
  QAction* HelpToolsEnd = nullptr;  // separator below Help's tool windows
  QMenu* WindowsMenu = nullptr;     // the tool windows open at the moment
  void RebuildWindowsMenu();
  std::vector<QAction*> ToolWindowActions;
  QAction* GrabAction = nullptr;
  void RebuildToolsMenu();
  QLabel* SpeedLabel = nullptr;
  std::vector<QLabel*> LedLabels;
  std::map<std::string, QAction*> Actions;  // by language identifier
  std::vector<std::pair<QMenu*, std::string>> Menus;
  QMenu *RecentMenu = nullptr, *MonitorMenu = nullptr, *LanguageMenu = nullptr, *PowerMenu = nullptr;
  QAction *StartButton = nullptr, *PauseButton = nullptr, *ResetButton = nullptr, *FullScreenButton = nullptr;
  QActionGroup* ProportionGroup = nullptr;
};
