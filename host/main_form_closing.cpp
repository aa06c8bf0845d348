// Closing the main window, and files dropped on it.
#include "host/main_form.h"

#include <QDragEnterEvent>
#include <QMimeData>

#include "emulator/emulator.h"
#include "framework/errors.h"
#include "framework/settings_tree.h"
#include "host/direct_sound_sounder.h"
#include "host/message_form.h"
#include "host_tools/error_guard.h"

// Runs once, since ExitSaved stops later calls from closeEvent and the destructor. The frame timer
// stops before the sound and the emulator are saved, so no frame runs during saving; each step
// runs guarded so one failure does not skip the rest.
void TMainForm::SaveAtExit() {
  if (ExitSaved || !Emu) return;
  ExitSaved = true;
  FrameTimer.stop();
  if (auto* streaming = dynamic_cast<TDirectSoundSounder*>(Output.get()); streaming && Options.SpeedLog) {
    std::printf("Sound underruns: %llu\n", static_cast<unsigned long long>(streaming->Underruns()));
    std::fflush(stdout);
  }
  if (Output) RunGuarded([this] { Output->Stop(); });
  RunGuarded([this] { Emu->SaveAtExit(); });
  if (Settings) {
    TWindowPlacement placement;
    // In full screen, the geometry stored on entering it is saved as the normal one.
    QRect normal = IsFullScreenMode ? NormalGeometry : normalGeometry();
    placement.Left = normal.x();
    placement.Top = normal.y();
    placement.Width = normal.width();
    placement.Height = normal.height();
    // 1 minimized, 2 maximized, 0 otherwise.
    placement.WindowState = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    placement.Visible = true;
    placement.NormalLeft = normal.left();
    placement.NormalTop = normal.top();
    // Right and bottom are one past the last pixel: a window 640 wide at x 10 gives NormalRight
    // 650.
    placement.NormalRight = normal.right() + 1;
    placement.NormalBottom = normal.bottom() + 1;
    Settings->Writer().Reset();
    Settings->Writer().BeginGroup(PlacementGroup);
    placement.Save(Settings->Writer());
    Settings->Writer().EndGroup(PlacementGroup);
  }
}

bool TMainForm::MayClose() {
  // A signal from the session (logout, shutdown, kill) asks nobody.
  if (ExitSaved || ClosingBySignal) return true;
  // Automated runs skip the question; the user's "ask again" choice is written back to the
  // setting.
  if (Emu->Common.ExitConfirmation && !Options.Automatic) {
    bool ask = Emu->Common.ExitConfirmation;
    bool yes = ::Confirm(this, MachineName(), "SQuitConfirmation", ask);
    Emu->Common.ExitConfirmation = ask;
    if (!yes) return false;
  }
  // Every tool window must agree (a capture still running, say).
  return Emu->Forms.CanClose();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool allowed = true;
  try {
    allowed = MayClose();
  } catch (const EAbort&) {
    allowed = false;  // reported already; the window stays
  } catch (...) {
    ReportCurrentError();  // a failing question does not keep the program from ending
  }
  if (!allowed) {
    event->ignore();
    return;
  }
  // ExitSaved then keeps the destructor from saving a second time.
  SaveAtExit();
  event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any URL is accepted on entering; whether it is a local file is checked only on the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  if (OpenDroppedFiles(*event->mimeData())) event->acceptProposedAction();
}

// Only the first local file is opened; the drop counts as used even when opening fails, because
// the guard reports the error.
bool TMainForm::OpenDroppedFiles(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) {
      RunGuarded([&] { OpenFile(url.toLocalFile().toStdString()); });
      return true;
    }
  return false;
}
