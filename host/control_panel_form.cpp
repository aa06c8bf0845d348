/*
 * Shows the panel skin in a TPanelView and passes its button presses and track-bar moves to the
 * current machine through ControlNotify. The key-table typer turns typed characters into button
 * identifiers, and those buttons stay held until a key is released or focus is lost. A timer runs
 * only while the window is shown; it refreshes the machine and repaints. Hiding and destruction
 * release every button, and resizeEvent keeps the picture area within FitPanelClient's size rules.
 */
#include "host/control_panel_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "emulator/emulator.h"
#include "framework/debug_log.h"
#include "framework/languages.h"
#include "framework/machine.h"
#include "framework/markup.h"
#include "framework/text_util.h"
#include "host/dialogs.h"
#include "host/panel_view.h"

TControlPanelForm::TControlPanelForm(TEmulator& emulator, std::function<void()> toggle_pause, QWidget* parent)
    : QMainWindow(parent, Qt::Window), Emulator(emulator), TogglePause(std::move(toggle_pause)) {
  setObjectName("TControlPanelForm");
  Log().Write("Emulator.MachineIndex = " + std::to_string(Emulator.MachineIndex));
  LoadSkin();  // throws before the window is wired up; the caller reports it
  // Typer was built with a pointer to this member, so it reads whatever table is stored here.
  KeyTable = Emulator.Tables.Keys;

  Picture = new TPanelView(PanelSkin, this);
  Picture->Filtered = Emulator.Common.BilinearFiltering;
  Picture->SmoothLamps = Emulator.Common.SmoothSegments;
  Picture->OnButton = [this](int control, bool down) { SetButton(control, down); };
  Picture->OnTrackBar = [this](int control, int position) { SetTrackBar(control, position); };
  Picture->OnHover = [this](int control) {
    // A negative control index clears the status bar, and so does a control with an empty name.
    const bool named = control >= 0 && !PanelSkin.Controls[size_t(control)].Name.empty();
    statusBar()->showMessage(named ? QString::fromStdString(PanelSkin.Controls[size_t(control)].Name) : QString());
  };
  // Leaves 64 by 32 pixels beyond the skin's own minimum, the same margin that ClientSizeFor
  // passes on.
  Picture->setMinimumSize(PanelSkin.MinimumSize() + QSize(64, 32));
  setCentralWidget(Picture);

  Menu = menuBar()->addMenu(QString());
  PauseItem = Menu->addAction(QString(), this, [this] {
    if (TogglePause) TogglePause();
  });
  Menu->addSeparator();
  CloseItem = Menu->addAction(QString(), this, [this] { hide(); });
  Tools = addToolBar(QString());
  Tools->setMovable(false);
  Tools->addAction(PauseItem);
  statusBar()->setSizeGripEnabled(false);
  // The listener is keyed on this window and removed in the destructor, so language changes
  // re-caption the window only while it exists.
  Languages().CurrentTexts().AddListener(this, [this] { Retranslate(); });
  Retranslate();

  RefreshTimer.setInterval(RefreshInterval);
  QObject::connect(&RefreshTimer, &QTimer::timeout, this, [this] { Tick(); });
  // The window's frame is known only once it is shown; until then the
  // picture area alone is sized.
  const QSize client = ClientSizeFor(PanelSkin.Size);
  // Adds the menu bar, tool bar and status bar heights, so the picture area itself gets the fitted
  // client size.
  resize(client + QSize(0, menuBar()->sizeHint().height() + Tools->sizeHint().height() +
                              statusBar()->sizeHint().height()));
}

TControlPanelForm::~TControlPanelForm() {
  Languages().CurrentTexts().RemoveListener(this);
  ReleaseAll();  // no key of the machine stays held by a window that is gone
}

void TControlPanelForm::LoadSkin() {
  // A machine index outside the catalogue yields an empty path, which is passed to Build as it is.
  const std::string path = Emulator.MachineIndex >= 0 && Emulator.MachineIndex < Emulator.Catalogue.Count()
                               ? Emulator.Catalogue.Folder() + Emulator.Catalogue.Items(Emulator.MachineIndex).FileName
                               : std::string();
  TLogScope scope("TControlPanelForm.LoadFromIniFile(" + path + ")");
  PanelSkin.Build(Emulator.Tables, path);
}

TMachine* TControlPanelForm::Machine() const { return Emulator.Document.Machine(); }

void TControlPanelForm::Retranslate() {
  std::string caption;
  if (Emulator.MachineIndex >= 0 && Emulator.MachineIndex < Emulator.Catalogue.Count())
    caption = StripMarkup(Translate(Emulator.Catalogue.Items(Emulator.MachineIndex).Name));
  setWindowTitle(QString::fromStdString(caption));
  Menu->setTitle(Tr("SControlPanelFormCaption"));
  PauseItem->setText(Tr("SPauseButton"));
  CloseItem->setText(Tr("SClose"));
}

void TControlPanelForm::SetButton(int control, bool down) {
  if (control < 0 || control >= int(PanelSkin.Controls.size())) return;
  TSkinControl& button = PanelSkin.Controls[size_t(control)];
  // A repeated press or release of the same state is dropped, so the machine sees each transition
  // only once and no extra repaint happens.
  if (button.Down == down) return;
  button.Down = down;
  Picture->update();
  // Only names that parse to a positive integer reach the machine, on channel 0. For example,
  // button "5" sends 5 when pressed and -5 when released; other names change only the picture.
  const auto number = ParseInteger(button.Name);
  if (number && *number > 0 && Machine()) Machine()->ControlNotify(0, down ? *number : -*number);
}

void TControlPanelForm::SetTrackBar(int control, int position) {
  if (control < 0 || control >= int(PanelSkin.Controls.size())) return;
  TSkinControl& bar = PanelSkin.Controls[size_t(control)];
  bar.Position = position;
  Picture->update();
  // Uses the bar's parsed name as the channel and its position as the value; for example, bar "3"
  // moved to 40 sends ControlNotify(3, 40).
  if (const auto number = ParseInteger(bar.Name); number && Machine()) Machine()->ControlNotify(*number, position);
}

void TControlPanelForm::HandleKey(int qt_key, const QString& text, bool down, bool auto_repeat) {
  // Any key release frees every button held by typed text, whichever key went up. Auto-repeat
  // releases are skipped, so a held key keeps its buttons down.
  if (!down) {
    if (!auto_repeat) ReleaseTyped();
    return;
  }
  if (qt_key == Qt::Key_Menu) {
    Menu->popup(QCursor::pos());
    return;
  }
  if (qt_key == Qt::Key_Pause) {
    if (!auto_repeat && TogglePause) TogglePause();
    return;
  }
  // Further characters are ignored while typed buttons are held, so one key press produces one set
  // of buttons.
  if (!Typed.empty()) return;  // a typed button is still held
  for (QChar c : text) {
    // Only printable ASCII from space to tilde is typed. A character with no identifier, or an
    // identifier with no matching button, is skipped while the rest of the text is still tried.
    if (c.unicode() < 32 || c.unicode() >= 127) continue;
    const auto identifier = Typer.Type(char(c.unicode()));
    if (!identifier) continue;
    const int button = PanelSkin.FindButton(std::to_string(*identifier));
    if (button < 0) continue;
    SetButton(button, true);
    Typed.push_back(button);
  }
}

void TControlPanelForm::ReleaseTyped() {
  std::vector<int> held;
  // Typed is emptied before any button is released, so TypedButtons reads empty from this point
  // on.
  held.swap(Typed);
  for (int button : held) SetButton(button, false);
}

void TControlPanelForm::ReleaseAll() {
  // Releases every button of the skin, including those held by the mouse, not only the typed ones.
  Typed.clear();
  for (size_t i = 0; i < PanelSkin.Controls.size(); ++i)
    if (PanelSkin.Controls[i].Kind == TPanelControlKind::Button) SetButton(int(i), false);
}

void TControlPanelForm::keyPressEvent(QKeyEvent* event) {
  HandleKey(event->key(), event->text(), true, event->isAutoRepeat());
}

void TControlPanelForm::keyReleaseEvent(QKeyEvent* event) {
  HandleKey(event->key(), event->text(), false, event->isAutoRepeat());
}

void TControlPanelForm::focusOutEvent(QFocusEvent* event) {
  ReleaseTyped();
  QMainWindow::focusOutEvent(event);
}

void TControlPanelForm::Tick() {
  if (TMachine* machine = Machine()) machine->Refresh();
  // Rendering options are read again on each tick, so settings changed elsewhere show within one
  // refresh interval.
  Picture->Filtered = Emulator.Common.BilinearFiltering;
  Picture->SmoothLamps = Emulator.Common.SmoothSegments;
  Picture->update();
}

void TControlPanelForm::showEvent(QShowEvent* event) {
  RefreshTimer.start();
  QMainWindow::showEvent(event);
}

void TControlPanelForm::hideEvent(QHideEvent* event) {
  RefreshTimer.stop();
  ReleaseAll();
  QMainWindow::hideEvent(event);
}

QSize TControlPanelForm::ClientSizeFor(QSize wanted) const {
  QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize area = shown_on ? shown_on->availableGeometry().size() : QSize();
  // The panel may cover at most a quarter of the screen's available area; for example, 1920 by
  // 1040 gives 499200 square pixels. With no screen the limit passed is 0.
  const qint64 max_area = area.isEmpty() ? 0 : qint64(area.width()) * area.height() / 4;
  return FitPanelClient(wanted, PanelSkin.Size, PanelSkin.MinimumSize() + QSize(64, 32), max_area);
}

void TControlPanelForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Fitting stops the resize below from starting another fit when its own resize event arrives.
  if (Fitting || !Picture) return;
  const QSize now = Picture->size(), wanted = ClientSizeFor(now);
  if (wanted == now) return;
  Fitting = true;
  // Changes the window size by the difference between the fitted and the actual picture size,
  // leaving frame and bars as they are.
  resize(size() + (wanted - now));
  Fitting = false;
}
