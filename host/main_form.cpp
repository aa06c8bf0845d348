// The main window itself: its parts, the picture area and its layout, and its answers to the emulator.
#include "host/main_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/direct_sound_sounder.h"
#include "host/exit_signals.h"
#include "host/machines_form.h"
#include "host/message_form.h"
#include "host/sdl_joystick.h"
#include "host/special_open_file_form.h"
#include "host_tools/error_guard.h"
#include "host_tools/tool_host.h"

TMainForm::TMainForm(TQrGroupFiler* settings, TMainFormOptions options)
    : Settings(settings), Options(std::move(options)), Desktop(QApplication::applicationFilePath().toStdString()) {
  setObjectName(PlacementGroup);
  setAcceptDrops(true);
  setMinimumSize(256, 256);
  AutoAnswerDialogs() = Options.Automatic;
  RegisterDesktopSounders();

  Picture = new TDirectDrawRenderer(this);
  setCentralWidget(Picture);
  // The picture's events reach the machine under the guard: a machine's
  // error in a key or mouse handler is reported and the program goes on.
  Picture->OnKey = [this](QKeyEvent* e, bool down) {
    bool used = true;
    RunGuarded([&] { used = HostKey(e->key(), e->modifiers(), e->nativeScanCode(), e->text(), down, e->isAutoRepeat()); });
    return used;
  };
  Picture->OnFocusLost = [this] { RunGuarded([this] { ReleaseKeys(); }); };
  Picture->OnMouseButton = [this](TMouseButton button, bool down, TShiftState shift, int x, int y) {
    RunGuarded([&] {
      if (!CurrentMachine) return;
      if (down)
        CurrentMachine->MouseDown(button, shift, x, y);
      else
        CurrentMachine->MouseUp(button, shift, x, y);
    });
  };
  Picture->OnWheel = [this](TShiftState shift, int delta, int x, int y) {
    RunGuarded([&] {
      if (CurrentMachine) CurrentMachine->MouseWheel(shift, delta, x, y);
    });
  };
  Picture->OnRecreated = [this] { Picture->update(); };
  if (Settings) {
    Settings->Reader().Reset();
    Settings->Reader().BeginGroup("Renderer");
    Picture->LoadSettings(Settings->Reader());
    Settings->Reader().EndGroup("Renderer");
  }

  // Errors of the tool windows and of the guard show in this window's message
  // window, unless a test listens for them.
  if (!ToolHost().OnError) {
    OwnsErrorReport = true;
    ToolHost().OnError = [this](const std::string& text) { Inform(this, "SError", text); };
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
  // Closing the window moves the focus while the form is half destroyed: the
  // picture's events must no longer reach it.
  Picture->OnKey = nullptr;
  Picture->OnFocusLost = nullptr;
  Picture->OnMouseButton = nullptr;
  Picture->OnWheel = nullptr;
  Picture->OnRecreated = nullptr;
  ExitSignals.reset();
  Languages().CurrentTexts().RemoveListener(this);
  FrameTimer.stop();
  RunGuarded([this] { SaveAtExit(); });
  if (OwnsErrorReport) ToolHost().OnError = nullptr;
  delete Panel;
  if (CurrentMachine) CurrentMachine->OnActiveChanged = nullptr;
  FrameDriver.Unbind();
  Output.reset();
  Emu->Leds().OnRepaint = nullptr;
  Emu.reset();
}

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
  RelayoutPending = false;
  if (IsFullScreenMode) return;
  menuBar()->show();
  Tools->setVisible(Emu->Common.ToolBarShow);
  statusBar()->setVisible(Emu->Common.StatusBarShow);
  UpdateCommands();
  const QSize area = Picture->size();
  const QSize last = LastPictureSize;
  LastPictureSize = area;
  if (!CurrentMachine || !CurrentMachine->Display() || isMaximized() || isMinimized()) return;
  TDrawDevice& display = *CurrentMachine->Display();
  int picture_width = std::max(1, display.VisibleWidth()), picture_height = std::max(1, display.VisibleHeight());
  int proportion = Emu->Common.Proportion;
  if (proportion == 2) return;
  double aspect = proportion == 0 ? double(picture_height) / picture_width : 0.75;
  // The side the user dragged leads: a change of the height alone sets the width.
  int width = area.width();
  if (area.width() == last.width() && area.height() != last.height())
    width = std::max(1, int(std::lround(area.height() / aspect)));
  if (Emu->Common.FitToNearest) {
    double scale = double(width) / picture_width;
    scale = scale > 1 ? std::round(scale) : 1.0 / std::max(1.0, std::round(1.0 / scale));
    width = std::max(1, int(std::lround(picture_width * scale)));
  }
  int height = int(std::lround(width * aspect));
  QSize change(width - area.width(), height - area.height());
  LastPictureSize = QSize(width, height);
  if (!change.isNull()) resize(size() + change);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // After the event: the picture area has its new size only once the layout ran.
  if (RelayoutPending || IsFullScreenMode) return;
  RelayoutPending = true;
  QTimer::singleShot(0, this, Guarded([this] {
    if (RelayoutPending) Relayout();
  }));
}

void TMainForm::RefreshAll() {
  Emu->Forms.Refresh();
  if (CurrentMachine) CurrentMachine->Refresh();
  UpdateCaption();
  UpdateCommands();
}

void TMainForm::CloseOnExitSignals() {
  ExitSignals = std::make_unique<TExitSignals>([this] {
    ClosingBySignal = true;
    close();
    // Tool windows and open dialogs end with the program's event loop (when
    // one runs: a test drives the events itself).
    if (QThread::currentThread()->loopLevel() > 0) QApplication::quit();
  });
}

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
