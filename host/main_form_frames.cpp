// The frame loop of the main window, and the keys and mouse it routes to the machine.
#include "host/main_form.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/virtual_keys.h"
#include "host/caps_lock.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/key_translation.h"
#include "host/sdl_joystick.h"

// Starts the frame timer with a zero interval, so the first step runs as soon as the event queue
// is empty. It does nothing without an active machine or while the timer already runs, so repeated
// calls never disturb the pacing already set.
void TMainForm::ScheduleFrames() {
  if (CurrentMachine && CurrentMachine->Active() && !FrameTimer.isActive()) FrameTimer.start(0);
}

// Handles one timer tick. It feeds the grabbed mouse to the machine and lets the frame driver run,
// calls AfterFrame when a frame completed, and then either stops the timer or sets the wait before
// the next tick.
void TMainForm::FrameStep() {
  // While a modal window is open, no frame runs and the mouse is not read; the timer keeps ticking
  // every 20 ms only to check again.
  if (TModalScope::Active()) {
    FrameTimer.setInterval(20);  // look again once the window has closed
    return;
  }
  // With input grabbed, the cursor is put back at the window centre on each tick and the machine
  // gets only the offset since then. For example, a cursor found 5 pixels right of and 3 above the
  // centre moves the machine's mouse by (5, -3).
  if (GrabInput && isActiveWindow() && CurrentMachine) {
    QPoint centre = mapToGlobal(rect().center());
    QPoint now = QCursor::pos();
    QCursor::setPos(centre);
    CurrentMachine->MouseMove(now.x() - centre.x(), now.y() - centre.y());
  }
  FrameDriver.Minimised = isMinimized();
  // Comparing the frame count before and after the step shows whether at least one frame completed
  // during IdleFrame.
  uint64_t before = FrameDriver.FramesRun;
  // If IdleFrame throws, done stays true, so the timer stops and the paused machine is not stepped
  // again until something reschedules it.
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

// Serves the two frame-numbered command-line options. The screenshot is taken only on the exact
// frame it names; the close happens once the count reaches or passes the exit frame.
void TMainForm::AfterFrame() {
  int64_t frames = int64_t(FrameDriver.FramesRun);
  if (Options.ScreenshotFrames >= 0 && frames == Options.ScreenshotFrames && !Options.ScreenshotFile.empty()) {
    // Repainting and processing events first makes the latest frame visible on screen before it is
    // grabbed.
    Picture->repaint();
    QApplication::processEvents();
    QImage shot;
    if (QScreen* screen = this->screen()) shot = screen->grabWindow(winId()).toImage();
    // When the screen grab yields nothing, the widget's own rendering is used instead.
    if (shot.isNull()) shot = grab().toImage();
    shot.save(QString::fromStdString(Options.ScreenshotFile));
    // The printed line gives the picture area's top-left corner within the window and its size, so
    // a reader of the output can crop the shot to the machine's picture.
    QRect area = Picture->PictureRect();
    QPoint origin = Picture->mapTo(this, area.topLeft());
    std::printf("Screenshot: %s %d %d %d %d\n", Options.ScreenshotFile.c_str(), origin.x(), origin.y(),
                area.width(), area.height());
    std::fflush(stdout);
  }
  if (Options.ExitAfterFrames >= 0 && frames >= Options.ExitAfterFrames) {
    // Set to -1 so later frames queue no further closes; the close itself runs from the event loop
    // after this tick returns.
    Options.ExitAfterFrames = -1;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

void TMainForm::SetAcceleration(bool on) {
  FrameDriver.SetAcceleration(on);
  RefreshAll();  // the machine window's acceleration button follows
  ScheduleFrames();
}

void TMainForm::TogglePause() {
  if (CurrentMachine) CurrentMachine->SetActive(!CurrentMachine->Active());
}

void TMainForm::Reset() {
  if (!CurrentMachine) return;
  // Only when confirmation is enabled is the user asked, and a refusal leaves the machine running
  // untouched.
  if (Emu->Common.ResetConfirmation &&
      !Confirm(Translate("SApplicationTitle"), "SAskResetConfirmation", Emu->Common.ResetConfirmation))
    return;
  CurrentMachine->Reset();
}

// Routes one host key event to the machine as a scan code, a virtual key and any printable
// characters. It records held keys for ReleaseKeys and IsKeyDown, and always returns true, so each
// key counts as handled.
bool TMainForm::HostKey(int qt_key, Qt::KeyboardModifiers modifiers, uint32_t native_scan_code, const QString& text,
                        bool down, bool auto_repeat) {
  TTranslatedKey key = TranslateHostKey(qt_key, modifiers & Qt::KeypadModifier, native_scan_code);
  bool alt = modifiers & Qt::AltModifier;
  TShiftState shift = ShiftStateOf(modifiers);
  // This toggle counts first presses only; IsCapsLockOn falls back to it when the host state
  // cannot be read.
  if (key.Key == vk::Capital && down && !auto_repeat) CapsLock = !CapsLock;
  if (down) {
    // Alt+Return switches full screen and is never passed on to the machine.
    if (key.Key == vk::Return && alt) {
      SetFullScreen(!IsFullScreenMode);
      return true;
    }
    // Recorded before the machine check, so every pressed key is in HeldKeys whether or not a
    // machine exists.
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
    // Only printable ASCII from 32 to 126 goes to the machine as characters; a tab (9) or any
    // accented letter is dropped.
    for (QChar c : text)
      if (c.unicode() >= 32 && c.unicode() < 127) {
        char character = char(c.unicode());
        CurrentMachine->KeyPress(character);
      }
    return true;
  }
  if (auto_repeat) return true;  // X11 repeats as release and press pairs
  // The key is dropped from HeldKeys even without a machine, so the map never keeps released keys.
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

// Swapping the map out first empties HeldKeys even when there is no machine. Each held key then
// gets its scan-up and key-up with an empty shift state, Pause excepted, and an Apps key still
// held ends acceleration.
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

// The generic Shift, Control and Menu keys count as down when either their left or right key is
// held.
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
  // A negative host state means it could not be read, so the tracked toggle answers instead.
  return state < 0 ? CapsLock : state != 0;
}

// Acts as a toggle: a call while input is already grabbed releases it. A refused confirmation
// leaves input ungrabbed.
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
  // Centring the cursor now makes the first offset read by FrameStep zero, so the machine's mouse
  // does not jump.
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

// Losing activation releases every held key, so none stays stuck in the machine, and frees the
// mouse while GrabInput stays set. Regaining activation grabs the mouse again.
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
