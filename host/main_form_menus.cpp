// Menus, tool bar and status bar of the main window, and the windows they open.
#include "host/main_form.h"

#include <QActionGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/debug_log.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "host/about_form.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/hot_keys_form.h"
#include "host/icons.h"
#include "host/interface_scale.h"
#include "host/machines_form.h"
#include "host/program_browser_form.h"
#include "host/tips_form.h"
#include "host_tools/error_guard.h"
#include "host_tools/tool_form.h"

namespace {

// Handed to the desktop's browser and mail program by the Help menu.
const char* const WebSiteAddress = "https://varnix.org/";
const char* const MailAddress = "mailto:team@varnix.org";

}  // namespace

// Each action is also added to the window itself and registered in Actions under its id, and a
// later action with the same id replaces that entry. The id is kept in the action's data so
// RebuildToolsMenu can find the entry again. The handler runs through RunGuarded.
QAction* TMainForm::AddAction(QMenu* menu, const std::string& id, std::function<void()> handler) {
  auto* action = new QAction(this);
  action->setData(QString::fromStdString(id));
  QObject::connect(action, &QAction::triggered, this, [handler] { RunGuarded(handler); });
  if (menu) menu->addAction(action);
  addAction(action);  // shortcuts work in full screen too, without the menu bar
  Actions[id] = action;
  return action;
}

void TMainForm::BuildMenus() {
  // Each top-level menu is recorded with its text id so Retranslate can set its title in the
  // current language.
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
    // The shown name drops the last four characters, so "name.ext" appears as "name"; a name of
    // four characters or fewer shows as empty.
    QAction* item = LanguageMenu->addAction(QString::fromStdString(name.substr(0, name.size() - std::min<size_t>(4, name.size()))));
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, this, [i] { Languages().SetLanguage(i); });
  }
  // Items were added in the order of Languages(), so an item's position equals its language index,
  // and that is what the check marks use.
  QObject::connect(LanguageMenu, &QMenu::aboutToShow, this, [this] {
    auto items = LanguageMenu->actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == Languages().CurrentIndex());
  });
  AddAction(file, "SSettingsItem", [this] { ShowSettings(); });
  file->addSeparator();
  AddAction(file, "SExitItem", [this] { close(); });

  PowerMenu = menu("SPowerMenu");
  AddAction(PowerMenu, "SStartItem", [this] { TogglePause(); });
  // Start and Pause both toggle; UpdateCommands enables only the one that fits the current state.
  AddAction(PowerMenu, "SPauseButton", [this] { TogglePause(); });
  AddAction(PowerMenu, "SRestartItem", [this] { Reset(); });
  MonitorMenu = PowerMenu->addMenu(QString());
  // The monitor submenu shares the restart title, and UpdateCommands shows either it or the plain
  // restart item, never both.
  Menus.push_back({MonitorMenu, "SRestartItem"});
  QAction* acceleration = AddAction(PowerMenu, "SAccelerationMachine", [this] {
    SetAcceleration(!FrameDriver.Acceleration());
  });
  acceleration->setCheckable(true);
  QObject::connect(PowerMenu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });

  ToolsMenu = menu("SToolsMenuHint");
  // Made once: the menu is rebuilt every time it opens, and the item keeps its hot key.
  GrabAction = AddAction(nullptr, "SGrabInputItem", [this] { StartGrab(); });
  // The Tools, Additions and Help menus each rebuild all three on opening, so whichever opens
  // first shows the current tool windows.
  QObject::connect(ToolsMenu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });
  AdditionsMenu = menu("SAdditionsMenuHint");
  QObject::connect(AdditionsMenu, &QMenu::aboutToShow, this, [this] { RebuildToolsMenu(); });

  QMenu* view = menu("SViewMenu");
  AddAction(view, "SCopyScreenTextItem", [this] { CopyScreenText(); });
  view->addSeparator();
  AddAction(view, "SFullScreenItem", [this] { SetFullScreen(!IsFullScreenMode); })->setCheckable(true);
  AddAction(view, "SControlPanelItem", [this] { ShowControlPanel(); });
  AddAction(view, "SMinimizeItem", [this] {
    if (!IsFullScreenMode) showMinimized();
  });
  view->addSeparator();
  // Resizes the window so the picture's width equals the machine's visible width; its height also
  // becomes the visible height only when Proportion is 2. For example, a visible width of 320 in a
  // 500-pixel picture shrinks the window by 180.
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
  // The group keeps exactly one proportion checked, and the item's position i becomes
  // Common.Proportion.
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
  // This separator marks where help windows are inserted and stays hidden while there are none.
  HelpToolsEnd = help->addSeparator();
  AddAction(help, "SHotKeysItem", [this] {
    TEmActions none;
    // Without a machine the form gets an empty action list, so only the emulator's hot keys are
    // listed.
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
  // The tool bar buttons are kept out of Actions, so the icon, hot key and text loops skip them;
  // they get their icons and texts separately.
  StartButton = Tools->addAction(QString(), this, Guarded([this] { TogglePause(); }));
  StartButton->setCheckable(true);
  PauseButton = Tools->addAction(QString(), this, Guarded([this] { TogglePause(); }));
  ResetButton = Tools->addAction(QString(), this, Guarded([this] { Reset(); }));
  FullScreenButton = Tools->addAction(QString(), this, Guarded([this] { SetFullScreen(!IsFullScreenMode); }));

  // Pictures from the desktop's icon theme; a command without one shows its text.
  for (auto& [id, action] : Actions) action->setIcon(CommandIcon(id));
  StartButton->setIcon(CommandIcon("SStartButton"));
  PauseButton->setIcon(CommandIcon("SPauseButton"));
  ResetButton->setIcon(CommandIcon("SResetButton"));
  FullScreenButton->setIcon(CommandIcon("SFullscreenButton"));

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
  // The two web items get "..." appended, overriding the plain text set just before.
  for (const char* id : {"SItemWebSite", "SItemSendMail"}) Actions[id]->setText(Tr(id) + "...");
  StartButton->setText(Tr("SStartButton"));
  PauseButton->setText(Tr("SPauseButton"));
  ResetButton->setText(Tr("SResetButton"));
  FullScreenButton->setText(Tr("SFullscreenButton"));
  UpdateCaption();
  RebuildStatusBar();
}

// Returns an empty name when the machine index is outside the catalogue, and the caption then
// shows only the program title.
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

// Brings every checkable and enabled state up to date; it is called when menus open and after
// state changes, since the actions do not track state themselves.
void TMainForm::UpdateCommands() {
  bool running = CurrentMachine && CurrentMachine->Active();
  Actions["SStartItem"]->setEnabled(!running);
  Actions["SPauseButton"]->setEnabled(running);
  StartButton->setChecked(running);
  StartButton->setEnabled(!running);
  PauseButton->setEnabled(running);
  Actions["SAccelerationMachine"]->setChecked(FrameDriver.Acceleration());
  // With monitors, the submenu replaces the plain restart item; without any, only the plain item
  // is shown.
  bool monitors = MonitorMenu && !MonitorMenu->actions().isEmpty();
  MonitorMenu->menuAction()->setVisible(monitors);
  Actions["SRestartItem"]->setVisible(!monitors);
  Actions["SFullScreenItem"]->setChecked(IsFullScreenMode);
  Actions["SControlPanelItem"]->setEnabled(CurrentMachine && !Emu->Tables.Bitmaps.UpBitmap.empty());
  Actions["SCopyScreenTextItem"]->setEnabled(CurrentMachine && !CurrentMachine->ScreenText().empty());
  Actions["SFitToNearestItem"]->setChecked(Emu->Common.FitToNearest);
  const char* proportions[] = {"SNormalPropItem", "SStandardPropItem", "SNonePropItem"};
  // The clamp makes an out-of-range Proportion check the nearest item, so 5 checks the last of the
  // three.
  Actions[proportions[std::clamp(Emu->Common.Proportion, 0, 2)]]->setChecked(true);
  Actions["SToolBarItem"]->setChecked(Emu->Common.ToolBarShow);
  Actions["SStatusBarItem"]->setChecked(Emu->Common.StatusBarShow);
}

void TMainForm::CopyScreenText() {
  if (!CurrentMachine) return;
  std::vector<std::string> lines = CurrentMachine->ScreenText();
  // The rows below the last text would only paste as empty lines.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

// Items are numbered from 0 in the list's order. Choosing a file that no longer exists removes
// only that name and rebuilds the menu instead of opening it.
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
        // Re-added from the last to the first so the remaining names keep their order.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
          Emu->Common.RecentFiles.Add(*it, Emu->Common.MaxRecentFiles);
        RebuildRecentFiles();
      }
    });
  }
}

// Each monitor item selects its monitor and resets the running machine at once.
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

// Replaces all LED labels. Only used and visible LEDs are shown, all with one width: the widest of
// their captions and names, at least 50 pixels, plus the font height. The colour is written as six
// hex digits, with lit LEDs using black text.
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

// Placement 1 puts a window at the end of Tools after a separator, 2 in Additions, 3 at the top of
// Help, and anything else in Tools. An action is erased from Actions only while the entry still
// points to it, since another action may have taken that id.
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
  // The separator after the grab item appears whenever any form exists, even if none of them turns
  // out to be a tool window.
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

// Each item shows its window normally and raises it, even when the window was minimised.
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

// The panel is built once and reused until BeforeCreateMachine deletes it. If building fails, the
// error is reported and the call returns without a panel.
void TMainForm::ShowControlPanel() {
  if (!CurrentMachine || Emu->Tables.Bitmaps.UpBitmap.empty()) return;
  if (!Panel) {
    TLogScope scope("TControlPanelForm.Create");
    try {
      Panel = new TControlPanelForm(*Emu, [this] { TogglePause(); }, this);
    } catch (const std::exception& e) {
      // The description's panel data is broken: say so, and the machine runs without a panel.
      ReportError(Translate("SControlPanelNotBuilt") + "\n" + e.what());
      return;
    }
    // Shown beside the main window, which keeps the keyboard.
    Panel->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  Panel->show();
}

void TMainForm::ShowProgramBrowser() {
  const auto& folders = Emu->Common.RecentFolders.Items();
  // Opens in the most recent folder, or in the programmes folder when there is none.
  TProgramBrowserForm form(this, folders.empty() ? Emu->Common.ProgrammesFolder() : folders.front());
  if (!form.Execute()) return;
  Emu->OpenDocument(form.ChosenFile(), -1);
  RefreshAll();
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
