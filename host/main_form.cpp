#include "host/main_form.h"

#include "host_tools/tool_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "computer/computer.h"
#include "framework/debug_log.h"
#include "emulator/emulator.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "framework/virtual_keys.h"
#include "host/about_form.h"
#include "host/caps_lock.h"
#include "host/control_panel_form.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/direct_sound_sounder.h"
#include "host/hot_keys_form.h"
#include "host/interface_scale.h"
#include "host/key_translation.h"
#include "host/machines_form.h"
#include "host/message_form.h"
#include "host/program_browser_form.h"
#include "host/sdl_joystick.h"
#include "host/settings_form.h"
#include "host/special_open_file_form.h"
#include "host/tips_form.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/none_sounder.h"
#include "output/sound_device.h"

namespace {
const char* const PlacementGroup = "MainForm";
// Handed to the desktop's browser and mail program by the Help menu.
const char* const WebSiteAddress = "https://varnix.org/";
const char* const MailAddress = "mailto:team@varnix.org";

std::string FilterEntries(const std::vector<std::string>& texts) {
  std::string result;
  for (const auto& text : texts) {
    if (!result.empty()) result += ";;";
    // "Description (*.sna)|*.sna" becomes Qt's "Description (*.sna)".
    result += text.substr(0, text.find('|'));
  }
  return result;
}

std::string QtPatterns(const TFileFilter& filter) {
  std::string patterns;
  for (const auto& extension : FilterExtensions(filter)) patterns += (patterns.empty() ? "*" : " *") + extension;
  return patterns;
}
}  // namespace

TMainForm::TMainForm(TQrGroupFiler* settings, TMainFormOptions options)
    : Settings(settings), Options(std::move(options)), Desktop(QApplication::applicationFilePath().toStdString()) {
  setObjectName(PlacementGroup);
  setAcceptDrops(true);
  setMinimumSize(256, 256);
  AutoAnswerDialogs() = Options.Automatic;
  RegisterDesktopSounders();

  Picture = new TDirectDrawRenderer(this);
  setCentralWidget(Picture);
  Picture->OnKey = [this](QKeyEvent* e, bool down) {
    return HostKey(e->key(), e->modifiers(), e->nativeScanCode(), e->text(), down, e->isAutoRepeat());
  };
  Picture->OnFocusLost = [this] { ReleaseKeys(); };
  Picture->OnMouseButton = [this](TMouseButton button, bool down, TShiftState shift, int x, int y) {
    if (!CurrentMachine) return;
    if (down)
      CurrentMachine->MouseDown(button, shift, x, y);
    else
      CurrentMachine->MouseUp(button, shift, x, y);
  };
  Picture->OnWheel = [this](TShiftState shift, int delta, int x, int y) {
    if (CurrentMachine) CurrentMachine->MouseWheel(shift, delta, x, y);
  };
  Picture->OnRecreated = [this] { Picture->update(); };
  if (Settings) {
    Settings->Reader().Reset();
    Settings->Reader().BeginGroup("Renderer");
    Picture->LoadSettings(Settings->Reader());
    Settings->Reader().EndGroup("Renderer");
  }

  SpeedLabel = new QLabel(this);
  statusBar()->addWidget(SpeedLabel, 1);

  Emu = std::make_unique<TEmulator>(*this, Settings);
  Emu->Leds().OnRepaint = [this] { RebuildStatusBar(); };

  FrameTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FrameTimer, &QTimer::timeout, this, [this] { FrameStep(); });
  FrameDriver.OnSpeedText = [this](const std::string& text) {
    if (!GrabInput) SpeedLabel->setText(QString::fromStdString(text));
    if (Options.SpeedLog) {
      std::printf("%s\n", text.c_str());
      PrintSoundClock();
      std::fflush(stdout);
    }
  };

  BuildMenus();
  Languages().CurrentTexts().AddListener(this, [this] { Retranslate(); });
  Retranslate();
  resize(640, 560);

  if (Options.ExitAfterSeconds > 0)
    QTimer::singleShot(int(Options.ExitAfterSeconds * 1000), this, [this] { close(); });
}

TMainForm::~TMainForm() {
  Languages().CurrentTexts().RemoveListener(this);
  FrameTimer.stop();
  SaveAtExit();
  delete Panel;
  if (CurrentMachine) CurrentMachine->OnActiveChanged = nullptr;
  FrameDriver.Unbind();
  Output.reset();
  Emu->Leds().OnRepaint = nullptr;
  Emu.reset();
}

// ---- menus -------------------------------------------------------------

QAction* TMainForm::AddAction(QMenu* menu, const std::string& id, std::function<void()> handler) {
  auto* action = new QAction(this);
  action->setData(QString::fromStdString(id));
  QObject::connect(action, &QAction::triggered, this, [handler] { handler(); });
  if (menu) menu->addAction(action);
  addAction(action);  // shortcuts work in full screen too, without the menu bar
  Actions[id] = action;
  return action;
}

void TMainForm::BuildMenus() {
  auto menu = [this](const char* id) {
    QMenu* m = menuBar()->addMenu(QString());
    Menus.push_back({m, id});
    return m;
  };
  QMenu* file = menu("SFileMenuHint");
  AddAction(file, "SProgramBrowserItem", [this] { ShowProgramBrowser(); });
  AddAction(file, "SLoadStateItem", [this] { LoadState(); });
  AddAction(file, "SSaveStateItem", [this] { SaveState(false); });
  AddAction(file, "SSaveAsItem", [this] { SaveState(true); });
  RecentMenu = file->addMenu(QString());
  Menus.push_back({RecentMenu, "SRecentFilesItem"});
  QObject::connect(file, &QMenu::aboutToShow, this, [this] { RebuildRecentFiles(); });
  file->addSeparator();
  AddAction(file, "SMachinesItem", [this] { ChooseMachineCommand(false); });
  AddAction(file, "SSimilarMachinesItem", [this] { ChooseMachineCommand(true); });
  LanguageMenu = file->addMenu(QString());
  Menus.push_back({LanguageMenu, "SMenuLanguage"});
  for (int i = 0; i < Languages().Count(); ++i) {
    std::string name = Languages().Item(i).FileName;
    QAction* item = LanguageMenu->addAction(QString::fromStdString(name.substr(0, name.size() - std::min<size_t>(4, name.size()))));
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, this, [i] { Languages().SetLanguage(i); });
  }
  QObject::connect(LanguageMenu, &QMenu::aboutToShow, this, [this] {
    auto items = LanguageMenu->actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == Languages().CurrentIndex());
  });
  AddAction(file, "SSettingsItem", [this] { ShowSettings(); });
  file->addSeparator();
  AddAction(file, "SExitItem", [this] { close(); });

  PowerMenu = menu("SPowerMenu");
  AddAction(PowerMenu, "SStartItem", [this] { TogglePause(); });
  AddAction(PowerMenu, "SPauseButton", [this] { TogglePause(); });
  AddAction(PowerMenu, "SRestartItem", [this] { Reset(); });
  MonitorMenu = PowerMenu->addMenu(QString());
  Menus.push_back({MonitorMenu, "SRestartItem"});
  QAction* acceleration = AddAction(PowerMenu, "SAccelerationMachine", [this] {
    SetAcceleration(!FrameDriver.Acceleration());
  });
  acceleration->setCheckable(true);
  QObject::connect(PowerMenu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

  ToolsMenu = menu("SToolsMenuHint");
  // Made once: the menu is rebuilt every time it opens, and the item keeps its hot key.
  GrabAction = AddAction(nullptr, "SGrabInputItem", [this] { StartGrab(); });
  QObject::connect(ToolsMenu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });
  AdditionsMenu = menu("SAdditionsMenuHint");
  QObject::connect(AdditionsMenu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });

  QMenu* view = menu("SViewMenu");
  AddAction(view, "SFullScreenItem", [this] { SetFullScreen(!IsFullScreenMode); })->setCheckable(true);
  AddAction(view, "SControlPanelItem", [this] { ShowControlPanel(); });
  AddAction(view, "SMinimizeItem", [this] {
    if (!IsFullScreenMode) showMinimized();
  });
  view->addSeparator();
  AddAction(view, "SFitToNormalItem", [this] {
    if (IsFullScreenMode || !CurrentMachine) return;
    int width = CurrentMachine->Display()->VisibleWidth();
    int height = Picture->height();
    if (Emu->Common.Proportion == 2) height = CurrentMachine->Display()->VisibleHeight();
    resize(size() + QSize(width - Picture->width(), height - Picture->height()));
    Relayout();
  });
  AddAction(view, "SFitToNearestItem", [this] {
    Emu->Common.FitToNearest = !Emu->Common.FitToNearest;
    Relayout();
  })->setCheckable(true);
  ProportionGroup = new QActionGroup(this);
  const char* proportions[] = {"SNormalPropItem", "SStandardPropItem", "SNonePropItem"};
  for (int i = 0; i < 3; ++i) {
    QAction* item = AddAction(view, proportions[i], [this, i] {
      Emu->Common.Proportion = i;
      Relayout();
    });
    item->setCheckable(true);
    ProportionGroup->addAction(item);
  }
  view->addSeparator();
  AddAction(view, "SToolBarItem", [this] {
    Emu->Common.ToolBarShow = !Emu->Common.ToolBarShow;
    Relayout();
  })->setCheckable(true);
  AddAction(view, "SStatusBarItem", [this] {
    Emu->Common.StatusBarShow = !Emu->Common.StatusBarShow;
    Relayout();
  })->setCheckable(true);
  QObject::connect(view, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

  WindowsMenu = menu("SWindowsMenuHint");
  QObject::connect(WindowsMenu, &QMenu::aboutToShow, this, [this] { RebuildWindowsMenu(); });
  QMenu* help = HelpMenu = menu("SHelpMenu");
  QObject::connect(HelpMenu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });
  HelpToolsEnd = help->addSeparator();
  AddAction(help, "SHotKeysItem", [this] {
    TEmActions none;
    THotKeysForm form(this, CurrentMachine ? CurrentMachine->KeyHelp() : none, Emu->HotKeys);
    ExecDialog(form, "THotKeysForm");
  });
  AddAction(help, "SInformationItem", [this] { ::ShowMachineInformation(this, *Emu, true); });
  AddAction(help, "STipsItem", [this] { ShowTips(); });
  help->addSeparator();
  AddAction(help, "SItemWebSite", [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebSiteAddress))); });
  AddAction(help, "SItemSendMail", [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(MailAddress))); });
  AddAction(help, "SAboutItem", [this] { ShowAbout(); });
  RebuildToolsMenu();

  Tools = addToolBar(QString());
  Tools->setObjectName("ToolBar");
  Tools->setMovable(false);
  StartButton = Tools->addAction(QString(), this, [this] { TogglePause(); });
  StartButton->setCheckable(true);
  PauseButton = Tools->addAction(QString(), this, [this] { TogglePause(); });
  ResetButton = Tools->addAction(QString(), this, [this] { Reset(); });
  FullScreenButton = Tools->addAction(QString(), this, [this] { SetFullScreen(!IsFullScreenMode); });

  // The emulator's own hot keys.
  for (const TEmAction& row : Emu->HotKeys.Items()) {
    auto found = Actions.find(row.Description);
    QString keys = QString::fromStdString(row.Keys);
    if (found != Actions.end()) found->second->setShortcut(QKeySequence(keys));
  }
}

void TMainForm::Retranslate() {
  for (auto& [menu, id] : Menus) menu->setTitle(Tr(id));
  for (auto& [id, action] : Actions) action->setText(Tr(id));
  for (const char* id : {"SItemWebSite", "SItemSendMail"}) Actions[id]->setText(Tr(id) + "...");
  StartButton->setText(Tr("SStartButton"));
  PauseButton->setText(Tr("SPauseButton"));
  ResetButton->setText(Tr("SResetButton"));
  FullScreenButton->setText(Tr("SFullscreenButton"));
  UpdateCaption();
  RebuildStatusBar();
}

std::string TMainForm::MachineName() const {
  if (Emu->MachineIndex < 0 || Emu->MachineIndex >= Emu->Catalogue.Count()) return {};
  return Translate(Emu->Catalogue.Items(Emu->MachineIndex).Name);
}

void TMainForm::UpdateCaption() {
  QString caption = QString::fromStdString(MachineName());
  if (!caption.isEmpty()) caption += " - ";
  caption += Tr("SApplicationTitle");
  if (CurrentMachine && !CurrentMachine->Active()) caption += " " + Tr("SPaused");
  setWindowTitle(caption);
}

void TMainForm::UpdateCommands() {
  bool running = CurrentMachine && CurrentMachine->Active();
  Actions["SStartItem"]->setEnabled(!running);
  Actions["SPauseButton"]->setEnabled(running);
  StartButton->setChecked(running);
  StartButton->setEnabled(!running);
  PauseButton->setEnabled(running);
  Actions["SAccelerationMachine"]->setChecked(FrameDriver.Acceleration());
  bool monitors = MonitorMenu && !MonitorMenu->actions().isEmpty();
  MonitorMenu->menuAction()->setVisible(monitors);
  Actions["SRestartItem"]->setVisible(!monitors);
  Actions["SFullScreenItem"]->setChecked(IsFullScreenMode);
  Actions["SControlPanelItem"]->setEnabled(CurrentMachine && !Emu->Tables.Bitmaps.UpBitmap.empty());
  Actions["SFitToNearestItem"]->setChecked(Emu->Common.FitToNearest);
  const char* proportions[] = {"SNormalPropItem", "SStandardPropItem", "SNonePropItem"};
  Actions[proportions[std::clamp(Emu->Common.Proportion, 0, 2)]]->setChecked(true);
  Actions["SToolBarItem"]->setChecked(Emu->Common.ToolBarShow);
  Actions["SStatusBarItem"]->setChecked(Emu->Common.StatusBarShow);
}

void TMainForm::RebuildRecentFiles() {
  RecentMenu->clear();
  const auto& files = Emu->Common.RecentFiles.Items();
  RecentMenu->menuAction()->setVisible(!files.empty());
  for (size_t n = 0; n < files.size(); ++n) {
    std::string name = files[n];
    RecentMenu->addAction(QString("%1 %2").arg(n).arg(QString::fromStdString(name)), this, [this, name] {
      if (FileExists(name)) {
        OpenFile(name);
      } else {
        // Forget a file that is gone, keeping the order of the others.
        std::vector<std::string> kept;
        for (const auto& other : Emu->Common.RecentFiles.Items())
          if (other != name) kept.push_back(other);
        Emu->Common.RecentFiles.Clear();
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
          Emu->Common.RecentFiles.Add(*it, Emu->Common.MaxRecentFiles);
        RebuildRecentFiles();
      }
    });
  }
}

void TMainForm::RebuildMonitorMenu() {
  MonitorMenu->clear();
  auto* group = new QActionGroup(MonitorMenu);
  for (size_t i = 0; i < Emu->Tables.Monitors.size(); ++i) {
    QAction* item = MonitorMenu->addAction(Tr(Emu->Tables.Monitors[i].Name));
    item->setCheckable(true);
    item->setChecked(int(i) == Emu->Tables.SelectedMonitor);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, this, [this, i] {
      Emu->Tables.SelectedMonitor = int(i);
      if (CurrentMachine) CurrentMachine->Reset();
    });
  }
  UpdateCommands();
}

// ---- status bar --------------------------------------------------------

void TMainForm::RebuildStatusBar() {
  for (QLabel* label : LedLabels) {
    statusBar()->removeWidget(label);
    label->deleteLater();
  }
  LedLabels.clear();
  TLeds& leds = Emu->Leds();
  QFontMetrics metrics(statusBar()->font());
  int width = 50;
  std::vector<int> shown;
  for (int i = 0; i < leds.Count(); ++i) {
    TLed& led = leds.Item(i);
    if (!led.Used() || !led.Visible()) continue;
    shown.push_back(i);
    width = std::max({width, metrics.horizontalAdvance(Tr(led.Caption())), metrics.horizontalAdvance(Tr(led.Name()))});
  }
  for (int i : shown) {
    TLed& led = leds.Item(i);
    auto* label = new QLabel(statusBar());
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(width + metrics.height());
    label->setAutoFillBackground(true);
    label->setText(Tr(led.State() ? led.Caption() : led.Name()));
    label->setToolTip(Tr(led.Hint()));
    uint32_t colour = led.State() ? TLed::LitColor : TLed::UnlitColor;
    label->setStyleSheet(QString("background-color: #%1; color: %2;")
                             .arg(colour, 6, 16, QChar('0'))
                             .arg(led.State() ? "black" : "silver"));
    statusBar()->addPermanentWidget(label);
    LedLabels.push_back(label);
  }
}

// ---- machine life cycle ------------------------------------------------

void TMainForm::LoadConfig() {
  TLogScope scope("TMainForm.LoadConfig");
  Emu->LoadCommon();
  ApplyCommonSettings();
  try {
    Emu->ChooseStartMachine(Options.CommandLineFile);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The program stays usable: another machine can be chosen from the menu.
    ShowMessage("SError", e.what());
  }
  Retranslate();
  if (Settings) {
    TWindowPlacement placement;
    placement.Left = x();
    placement.Top = y();
    placement.Width = width();
    placement.Height = height();
    placement.Visible = true;
    Settings->Reader().Reset();
    Settings->Reader().BeginGroup(PlacementGroup);
    placement.Load(Settings->Reader());
    Settings->Reader().EndGroup(PlacementGroup);
    if (placement.Width >= 256 && placement.Height >= 256)
      setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    if (placement.WindowState == 2) showMaximized();
  }
  Relayout();
  if (Options.Accelerate) SetAcceleration(true);
  if (Emu->Common.ShowTipsAtStartup) ShowTips();
  if (CurrentMachine && CurrentMachine->ShowInformation) ::ShowMachineInformation(this, *Emu, false);
}

void TMainForm::BeforeCreateMachine() {
  TLogScope scope("TMainForm.BeforeCreateMachine");
  FrameTimer.stop();
  ReleaseKeys();
  delete Panel;  // it presses the old machine's controls
  if (CurrentMachine) CurrentMachine->OnActiveChanged = nullptr;
  FrameDriver.Unbind();
  CurrentMachine = nullptr;
  Picture->Display = nullptr;
  Output.reset();
}

void TMainForm::CreateMachine(TMachine& machine) {
  TLogScope scope("TMainForm.CreateMachine");
  CurrentMachine = dynamic_cast<TComputer*>(&machine);
  if (!CurrentMachine) return;
  CurrentMachine->OnActiveChanged = [this](bool active) { ActiveChanged(active); };
  {
    TLogScope renderer("RecreateRenderer");
    Picture->Display = CurrentMachine->Display();
  }
  if (CurrentMachine->Sound() && CurrentMachine->Sound()->HasSound)
    RecreateSounder();
  else
    Output.reset();
  FrameDriver.Bind(CurrentMachine, Picture, Output.get());
  RebuildMonitorMenu();
  Relayout();
  if (!Emu->Tables.Bitmaps.UpBitmap.empty()) ShowControlPanel();
  CurrentMachine->SetActive(true);
  ScheduleFrames();
}

void TMainForm::RecreateSounder() {
  TLogScope scope("RecreateSounder");
  std::string name = "TDirectSoundSounder";
  if (Settings) {
    Settings->Reader().Reset();
    name = Settings->Reader().ReadString("SounderName", name);
  }
  const TSounderClass* chosen = FindSounderClass(name);
  if (!chosen) chosen = FindSounderClass("TDirectSoundSounder");
  Output.reset();
  try {
    if (!chosen) throw EEmulatorError("No sound output is registered");
    Output = chosen->Create(CurrentMachine);
    Output->Initialize();
    if (Settings) {
      TQrGroupReader& reader = Settings->Reader();
      reader.Reset();
      reader.BeginGroup("Sounder");
      try {
        Output->LoadSettings(reader);
      } catch (...) {
        reader.EndGroup("Sounder");
        throw;
      }
      reader.EndGroup("Sounder");
    }
    Output->Apply();
  } catch (const std::exception& e) {
    Log().Write(std::string("WARNING: SounderError: ") + e.what());
    Output.reset();
    ShowMessage("Error", e.what());
    Output = std::make_unique<TNoneSounder>(CurrentMachine);
    Output->Apply();
  }
}

void TMainForm::ChangeSounder(int registry_index) {
  const auto& classes = SounderClasses();
  if (registry_index < 0 || registry_index >= int(classes.size()) || !CurrentMachine) return;
  if (Settings) {
    Settings->Writer().Reset();
    Settings->Writer().WriteString("SounderName", classes[size_t(registry_index)].Name);
  }
  FrameDriver.Unbind();
  if (CurrentMachine->Sound() && CurrentMachine->Sound()->HasSound) RecreateSounder();
  FrameDriver.Bind(CurrentMachine, Picture, Output.get());
}

void TMainForm::SaveOutputSettings(TQrWriter& writer) {
  if (Output) {
    for (const TSounderClass& sounder_class : SounderClasses()) {
      auto probe = sounder_class.Create(nullptr);
      if (typeid(*probe) == typeid(*Output)) writer.WriteString("SounderName", sounder_class.Name);
    }
    writer.BeginGroup("Sounder");
    Output->SaveSettings(writer);
    writer.EndGroup("Sounder");
  }
  writer.BeginGroup("Renderer");
  Picture->SaveSettings(writer);
  writer.EndGroup("Renderer");
}

void TMainForm::ActiveChanged(bool active) {
  if (active) {
    ScheduleFrames();
  } else if (Output) {
    Output->Stop();
  }
  if (GrabInput) ReleaseInput();
  UpdateCaption();
  UpdateCommands();
  RebuildStatusBar();
}

// ---- the frame loop ----------------------------------------------------

void TMainForm::ScheduleFrames() {
  if (CurrentMachine && CurrentMachine->Active() && !FrameTimer.isActive()) FrameTimer.start(0);
}

void TMainForm::FrameStep() {
  if (TModalScope::Active()) {
    FrameTimer.setInterval(20);  // look again once the window has closed
    return;
  }
  if (GrabInput && isActiveWindow() && CurrentMachine) {
    QPoint centre = mapToGlobal(rect().center());
    QPoint now = QCursor::pos();
    QCursor::setPos(centre);
    CurrentMachine->MouseMove(now.x() - centre.x(), now.y() - centre.y());
  }
  FrameDriver.Minimised = isMinimized();
  uint64_t before = FrameDriver.FramesRun;
  bool done = true;
  try {
    done = FrameDriver.IdleFrame();
  } catch (const EAbort&) {
    if (CurrentMachine) CurrentMachine->SetActive(false);
  } catch (const std::exception& e) {
    if (CurrentMachine) CurrentMachine->SetActive(false);
    ShowMessage("SError", e.what());
  }
  if (FrameDriver.FramesRun != before) AfterFrame();
  if (done) {
    FrameTimer.stop();
    return;
  }
  // Sleep until the next frame when the timer paces; the sound output blocks otherwise.
  FrameTimer.setInterval(int(FrameDriver.TimeToNextFrame() / 1000));
}

void TMainForm::AfterFrame() {
  int64_t frames = int64_t(FrameDriver.FramesRun);
  if (Options.ScreenshotFrames >= 0 && frames == Options.ScreenshotFrames && !Options.ScreenshotFile.empty()) {
    Picture->repaint();
    QApplication::processEvents();
    QImage shot;
    if (QScreen* screen = this->screen()) shot = screen->grabWindow(winId()).toImage();
    if (shot.isNull()) shot = grab().toImage();
    shot.save(QString::fromStdString(Options.ScreenshotFile));
    QRect area = Picture->PictureRect();
    QPoint origin = Picture->mapTo(this, area.topLeft());
    std::printf("Screenshot: %s %d %d %d %d\n", Options.ScreenshotFile.c_str(), origin.x(), origin.y(),
                area.width(), area.height());
    std::fflush(stdout);
  }
  if (Options.ExitAfterFrames >= 0 && frames >= Options.ExitAfterFrames) {
    Options.ExitAfterFrames = -1;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void TMainForm::SetAcceleration(bool on) {
  FrameDriver.SetAcceleration(on);
  UpdateCommands();
  ScheduleFrames();
}

void TMainForm::TogglePause() {
  if (CurrentMachine) CurrentMachine->SetActive(!CurrentMachine->Active());
}

void TMainForm::Reset() {
  if (!CurrentMachine) return;
  if (Emu->Common.ResetConfirmation &&
      !Confirm(Translate("SApplicationTitle"), "SAskResetConfirmation", Emu->Common.ResetConfirmation))
    return;
  CurrentMachine->Reset();
}

// ---- keyboard and mouse ------------------------------------------------

bool TMainForm::HostKey(int qt_key, Qt::KeyboardModifiers modifiers, uint32_t native_scan_code, const QString& text,
                        bool down, bool auto_repeat) {
  TTranslatedKey key = TranslateHostKey(qt_key, modifiers & Qt::KeypadModifier, native_scan_code);
  bool alt = modifiers & Qt::AltModifier;
  TShiftState shift = ShiftStateOf(modifiers);
  if (key.Key == vk::Capital && down && !auto_repeat) CapsLock = !CapsLock;
  if (down) {
    if (key.Key == vk::Return && alt) {
      SetFullScreen(!IsFullScreenMode);
      return true;
    }
    if (key.Key) HeldKeys[key.Key] = key.Scan;
    if (!CurrentMachine) return true;
    CurrentMachine->KeyboardFocus = true;
    if (key.Scan) CurrentMachine->ScanKeyDown(KeyDownData(key.Scan, alt));
    if (key.Key == vk::Pause) {
      if (!auto_repeat) TogglePause();
    } else if (key.Key == vk::Apps) {
      SetAcceleration(true);
    } else if (key.Key) {
      uint16_t code = key.Key;
      CurrentMachine->KeyDown(code, shift);
    }
    for (QChar c : text)
      if (c.unicode() >= 32 && c.unicode() < 127) {
        char character = char(c.unicode());
        CurrentMachine->KeyPress(character);
      }
    return true;
  }
  if (auto_repeat) return true;  // X11 repeats as release and press pairs
  HeldKeys.erase(key.Key);
  if (!CurrentMachine) return true;
  if (key.Scan) CurrentMachine->ScanKeyUp(KeyUpData(key.Scan));
  if (key.Key == vk::Apps) {
    SetAcceleration(false);
  } else if (key.Key && key.Key != vk::Pause) {
    uint16_t code = key.Key;
    CurrentMachine->KeyUp(code, shift);
  }
  return true;
}

void TMainForm::ReleaseKeys() {
  std::map<uint16_t, uint16_t> held;
  held.swap(HeldKeys);
  if (!CurrentMachine) return;
  for (auto [key, scan] : held) {
    if (scan) CurrentMachine->ScanKeyUp(KeyUpData(scan));
    if (key == vk::Apps) {
      SetAcceleration(false);
    } else if (key != vk::Pause) {
      uint16_t code = key;
      CurrentMachine->KeyUp(code, 0);
    }
  }
  CurrentMachine->KeyboardFocus = false;
}

bool TMainForm::IsKeyDown(uint16_t virtual_key) {
  auto held = [this](uint16_t key) { return HeldKeys.count(key) != 0; };
  switch (virtual_key) {
    case vk::Shift: return held(vk::LShift) || held(vk::RShift);
    case vk::Control: return held(vk::LControl) || held(vk::RControl);
    case vk::Menu: return held(vk::LMenu) || held(vk::RMenu);
    default: return held(virtual_key);
  }
}

THostJoystick TMainForm::HostJoystick() {
  if (!Joystick) Joystick = std::make_unique<TSdlJoystick>();
  return Joystick->Read();
}

bool TMainForm::IsCapsLockOn() {
  int state = HostCapsLockState();
  return state < 0 ? CapsLock : state != 0;
}

void TMainForm::StartGrab() {
  if (GrabInput) {
    ReleaseInput();
    return;
  }
  if (Emu->Common.GrabInputConfirmation &&
      !Confirm(Translate("SInputGrabbing"), "SGrabInputConfirmation", Emu->Common.GrabInputConfirmation))
    return;
  GrabInput = true;
  Picture->setCursor(Qt::BlankCursor);
  Picture->grabMouse();
  QCursor::setPos(mapToGlobal(rect().center()));
  SpeedLabel->setText(Tr("SGrabInputHint"));
}

void TMainForm::ReleaseInput() {
  if (!GrabInput) return;
  GrabInput = false;
  Picture->releaseMouse();
  Picture->unsetCursor();
  SpeedLabel->clear();
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    ReleaseKeys();
    if (GrabInput) {
      Picture->releaseMouse();
      Picture->unsetCursor();
    }
  } else if (event->type() == QEvent::ActivationChange && GrabInput) {
    Picture->setCursor(Qt::BlankCursor);
    Picture->grabMouse();
  }
  QMainWindow::changeEvent(event);
}

// ---- window layout -----------------------------------------------------

void TMainForm::SetFullScreen(bool on) {
  if (on == IsFullScreenMode || !Picture->CanFullScreen()) return;
  if (on && Emu->Common.FullScreenConfirmation &&
      !Confirm(Translate("SFullScreenSwitching"), "SFullScreenConfirmation", Emu->Common.FullScreenConfirmation))
    return;
  ++FrameDriver.Reentrancy;
  IsFullScreenMode = on;
  if (on) {
    NormalGeometry = geometry();
    NormalState = windowState();
    menuBar()->hide();
    Tools->hide();
    statusBar()->hide();
    Picture->SetFullScreen(true);
    showFullScreen();
  } else {
    Picture->SetFullScreen(false);
    showNormal();
    setGeometry(NormalGeometry);
    if (NormalState & Qt::WindowMaximized) showMaximized();
    Relayout();
  }
  --FrameDriver.Reentrancy;
  Picture->update();
  UpdateCommands();
}

void TMainForm::Relayout() {
  if (IsFullScreenMode) return;
  menuBar()->show();
  Tools->setVisible(Emu->Common.ToolBarShow);
  statusBar()->setVisible(Emu->Common.StatusBarShow);
  UpdateCommands();
  if (!CurrentMachine || isMaximized()) return;
  TDrawDevice& display = *CurrentMachine->Display();
  int picture_width = std::max(1, display.VisibleWidth()), picture_height = std::max(1, display.VisibleHeight());
  int proportion = Emu->Common.Proportion;
  if (proportion == 2) return;
  double aspect = proportion == 0 ? double(picture_height) / picture_width : 0.75;
  int width = Picture->width();
  if (Emu->Common.FitToNearest) {
    double scale = double(width) / picture_width;
    scale = scale > 1 ? std::round(scale) : 1.0 / std::max(1.0, std::round(1.0 / scale));
    width = std::max(1, int(std::lround(picture_width * scale)));
  }
  int height = int(std::lround(width * aspect));
  QSize change(width - Picture->width(), height - Picture->height());
  if (!change.isNull()) resize(size() + change);
}

// ---- commands ----------------------------------------------------------

void TMainForm::OpenFile(const std::string& file_name) {
  TLogScope scope("TMainForm.OpenFile");
  Emu->OpenDocument(file_name, -1);
  ScheduleFrames();
}

void TMainForm::LoadState() {
  std::vector<std::string> texts;
  std::vector<int> usable;
  std::string all;
  for (int i = 0; i < Importers().Count(); ++i) {
    const TImporterClass& importer = Importers().Item(i);
    if (!importer.CanImport(Emu->Document)) continue;
    usable.push_back(i);
    TFileFilter filter = importer.GetFilter();
    texts.push_back(FilterText(filter).substr(0, FilterText(filter).find('(')) + "(" + QtPatterns(filter) + ")");
    all += (all.empty() ? "" : " ") + QtPatterns(filter);
  }
  std::string filters = Translate("SAllFilesFilter") + " (" + all + ");;" + FilterEntries(texts);
  QString chosen_filter;
  TModalScope modal;
  QString name = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(Emu->Common.ProgrammesFolder()),
                                              QString::fromStdString(filters), &chosen_filter);
  if (name.isEmpty()) return;
  QStringList entries = QString::fromStdString(filters).split(";;");
  int entry = int(entries.indexOf(chosen_filter));
  int importer = entry >= 1 && entry - 1 < int(usable.size()) ? usable[size_t(entry - 1)] : -1;
  Emu->OpenDocument(name.toStdString(), importer);
  ScheduleFrames();
}

void TMainForm::SaveState(bool save_as) {
  if (!save_as && !Emu->Document.Untitled) {
    Emu->Document.Save(Emu->Document.FileName, -1);
    return;
  }
  std::vector<std::string> texts;
  std::vector<int> usable;
  for (int i = 0; i < Exporters().Count(); ++i) {
    const TExporterClass& exporter = Exporters().Item(i);
    if (!exporter.CanExport(Emu->Document)) continue;
    usable.push_back(i);
    TFileFilter filter = exporter.GetFilter();
    texts.push_back(Translate(filter.Identifier) + " (" + QtPatterns(filter) + ")");
  }
  QString chosen_filter;
  QString filters = QString::fromStdString(FilterEntries(texts));
  TModalScope modal;
  QString name = QFileDialog::getSaveFileName(this, QString(), QString::fromStdString(Emu->Document.FileName),
                                              filters, &chosen_filter);
  if (name.isEmpty()) return;
  int entry = int(filters.split(";;").indexOf(chosen_filter));
  int exporter = usable.empty() ? 0 : usable[size_t(std::clamp(entry, 0, int(usable.size()) - 1))];
  try {
    Emu->SaveDocumentAs(name.toStdString(), exporter);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowMessage("SError", e.what());
  }
}

void TMainForm::ChooseMachineCommand(bool similar) {
  Emu->SaveCommon();
  TMachinesForm form(this, *Emu, similar);
  int index = form.Execute();
  if (index < 0) return;
  int before = Emu->MachineIndex;
  try {
    Emu->SetMachineIndex(index);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowMessage("SError", e.what());
  }
  if (Emu->MachineIndex != before && CurrentMachine && CurrentMachine->ShowInformation)
    ::ShowMachineInformation(this, *Emu, false);
  Retranslate();
}

void TMainForm::ShowSettings() {
  TSettingsTargets targets;
  targets.Common = &Emu->Common;
  targets.Renderer = &Picture->Settings;
  targets.DisplayModes = Picture->DisplayModes();
  const auto& classes = SounderClasses();
  for (size_t i = 0; i < classes.size() && Output; ++i) {
    auto probe = classes[i].Create(nullptr);
    if (typeid(*probe) == typeid(*Output)) targets.SounderIndex = int(i);
  }
  targets.Streaming = dynamic_cast<TDirectSoundSounder*>(Output.get());
  targets.ChangeSounder = [this](int index) { ChangeSounder(index); };
  targets.Desktop = &Desktop;
  targets.ScaleM = &ScaleM;
  targets.ScaleD = &ScaleD;
  targets.FontSize = &FontSizeSetting;
  targets.Applied = [this] {
    ApplyCommonSettings();
    Relayout();
    Picture->update();
  };
  TSettingsForm form(this, targets);
  form.Execute();
}

// ---- host questions ----------------------------------------------------

void TMainForm::ShowMessage(const std::string& caption, const std::string& text) { Inform(this, caption, text); }

bool TMainForm::Confirm(const std::string& caption, const std::string& text, bool& ask_again) {
  return ::Confirm(this, caption, text, ask_again);
}

void TMainForm::ConfirmProgramFile(TSpecialOpenFile& window) {
  TSpecialOpenFileForm form(this, window);
  window.Answer = form.Execute();
}

int TMainForm::ChooseMachine() {
  TMachinesForm form(this, *Emu, false);
  return form.Execute();
}

// The frames of sound the device took since the last speed line (the same
// window the speed line counts frames in), for automated runs.
void TMainForm::PrintSoundClock() {
  auto* streaming = dynamic_cast<TDirectSoundSounder*>(Output.get());
  if (!streaming || streaming->FrameSampleCount() <= 0) return;
  uint64_t delivered = streaming->DeliveredSamples();
  if (SoundClockStarted && delivered >= SoundClockSamples)
    std::printf("Sound clock: %.2f\n", double(delivered - SoundClockSamples) / streaming->FrameSampleCount());
  SoundClockStarted = true;
  SoundClockSamples = delivered;
}

// ---- closing -----------------------------------------------------------

void TMainForm::SaveAtExit() {
  if (ExitSaved || !Emu) return;
  ExitSaved = true;
  FrameTimer.stop();
  if (auto* streaming = dynamic_cast<TDirectSoundSounder*>(Output.get()); streaming && Options.SpeedLog) {
    std::printf("Sound underruns: %llu\n", static_cast<unsigned long long>(streaming->Underruns()));
    std::fflush(stdout);
  }
  if (Output) Output->Stop();
  Emu->SaveAtExit();
  if (Settings) {
    TWindowPlacement placement;
    QRect normal = IsFullScreenMode ? NormalGeometry : normalGeometry();
    placement.Left = normal.x();
    placement.Top = normal.y();
    placement.Width = normal.width();
    placement.Height = normal.height();
    placement.WindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    placement.Visible = true;
    placement.NormalLeft = normal.left();
    placement.NormalTop = normal.top();
    placement.NormalRight = normal.right() + 1;
    placement.NormalBottom = normal.bottom() + 1;
    Settings->Writer().Reset();
    Settings->Writer().BeginGroup(PlacementGroup);
    placement.Save(Settings->Writer());
    Settings->Writer().EndGroup(PlacementGroup);
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!ExitSaved && Emu->Common.ExitConfirmation && !Options.Automatic) {
    bool ask = Emu->Common.ExitConfirmation;
    bool yes = ::Confirm(this, MachineName(), "SQuitConfirmation", ask);
    Emu->Common.ExitConfirmation = ask;
    if (!yes) {
      event->ignore();
      return;
    }
  }
  SaveAtExit();
  event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  if (OpenDroppedFiles(*event->mimeData())) event->acceptProposedAction();
}

bool TMainForm::OpenDroppedFiles(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) {
      OpenFile(url.toLocalFile().toStdString());
      return true;
    }
  return false;
}

void TMainForm::RebuildToolsMenu() {
  // The window items of the last rebuild go, or every opening of a menu would
  // leave more actions on the main window.
  for (QAction* action : ToolWindowActions) {
    auto found = Actions.find(action->data().toString().toStdString());
    if (found != Actions.end() && found->second == action) Actions.erase(found);
    delete action;
  }
  ToolWindowActions.clear();
  ToolsMenu->clear();
  AdditionsMenu->clear();
  HelpToolsEnd->setVisible(false);
  ToolsMenu->addAction(GrabAction);
  if (Emu->Forms.Count() > 0) ToolsMenu->addSeparator();
  std::vector<TToolForm*> last;
  auto offer = [this](QMenu* menu, TToolForm* form) {
    QAction* item = AddAction(menu, form->MenuItem(), [form] {
      form->show();
      form->raise();
      form->activateWindow();
    });
    item->setText(Tr(form->MenuItem()));
    ToolWindowActions.push_back(item);
  };
  for (int i = 0; i < Emu->Forms.Count(); ++i) {
    auto* form = dynamic_cast<TToolForm*>(&Emu->Forms.Item(i));
    if (!form) continue;
    switch (form->MenuPlacement()) {
      case 1:
        last.push_back(form);
        break;
      case 2:
        offer(AdditionsMenu, form);
        break;
      case 3:
        // Help windows go to the top of the Help menu, above its own items.
        offer(nullptr, form);
        HelpMenu->insertAction(HelpToolsEnd, ToolWindowActions.back());
        HelpToolsEnd->setVisible(true);
        break;
      default:
        offer(ToolsMenu, form);
    }
  }
  if (!last.empty()) ToolsMenu->addSeparator();
  for (TToolForm* form : last) offer(ToolsMenu, form);
}

void TMainForm::RebuildWindowsMenu() {
  // Only the windows open at this moment; the menu is rebuilt at every opening.
  WindowsMenu->clear();
  for (int i = 0; i < Emu->Forms.Count(); ++i) {
    QWidget* window = ToolWidget(Emu->Forms.Item(i));
    if (!window || !window->isVisible()) continue;
    QAction* item = WindowsMenu->addAction(window->windowIcon(), window->windowTitle());
    QObject::connect(item, &QAction::triggered, window, [window] {
      window->showNormal();
      window->raise();
      window->activateWindow();
    });
  }
}

// ---- further windows ---------------------------------------------------

void TMainForm::ShowControlPanel() {
  if (!CurrentMachine || Emu->Tables.Bitmaps.UpBitmap.empty()) return;
  if (!Panel) {
    TLogScope scope("TControlPanelForm.Create");
    Panel = new TControlPanelForm(*Emu, [this] { TogglePause(); }, this);
    // Shown beside the main window, which keeps the keyboard.
    Panel->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  Panel->show();
}

void TMainForm::ShowProgramBrowser() {
  const auto& folders = Emu->Common.RecentFolders.Items();
  TProgramBrowserForm form(this, folders.empty() ? Emu->Common.ProgrammesFolder() : folders.front());
  if (!form.Execute()) return;
  Emu->OpenDocument(form.ChosenFile(), -1);
  ScheduleFrames();
}

void TMainForm::ShowTips() {
  TTipsForm form(this, Emu->Common);
  form.Execute();
}

void TMainForm::ShowAbout() {
  TAboutForm form(this);
  form.Execute();
}

// "Multithread" needs nothing here: frames already come from the event
// loop's own precise timer as soon as the queue is empty, which is what a
// separate idle thread handing frames to this thread would achieve.
void TMainForm::ApplyCommonSettings() {
  ProcessPriority.Apply(Emu->Common.HighPriority);
  ApplyInterfaceFont(FontSizeSetting);
}
