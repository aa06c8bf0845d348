/*
 * Holds the single TToolHost that the tool windows reach through ToolHost(). It passes each
 * finished frame of the current driver to the registered frame listeners. It sends errors either
 * to OnError or to a message box. It supplies the dialogs, using the Qt ones it owns unless others
 * are set.
 */
#include "host_tools/tool_host.h"

#include <QMessageBox>
#include <algorithm>

#include "emulator/frame_driver.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "host_tools/frame_listener.h"
#include "host_tools/qt_tool_dialogs.h"

TToolHost::TToolHost()
    : CaptureFolder(Folders().CapturedFolder()),
      QtDialogs(std::make_unique<TQtToolDialogs>()),
      CurrentDialogs(QtDialogs.get()) {}

TToolHost::~TToolHost() = default;

void TToolHost::SetDriver(TFrameDriver* driver) {
  if (driver == FrameDriver) return;
  FrameDriver = driver;
  // Clearing LastDriver lets the first frame of the newly set driver through, even if its frame
  // count equals the one last seen.
  LastDriver = nullptr;
  if (!driver) return;
  // A driver set again later gets a second hook; the frame number keeps the
  // listeners from being called twice for one frame.
  driver->FrameListeners.push_back([this, driver] {
    // Hooks stay in a driver's list after another driver is set, so a hook returns unless its
    // driver is current. If two hooks sit on one driver at frame 7, the first records 7 and calls
    // FrameDone. The second finds LastFrame 7 and returns.
    if (FrameDriver != driver || (LastDriver == driver && LastFrame == driver->FramesRun)) return;
    LastDriver = driver;
    LastFrame = driver->FramesRun;
    FrameDone(driver->SoundMixed);
  });
}

void TToolHost::AddFrameListener(TFrameListener* listener) {
  // Adding the same listener twice keeps one entry.
  if (std::find(Listeners.begin(), Listeners.end(), listener) == Listeners.end()) Listeners.push_back(listener);
}

void TToolHost::RemoveFrameListener(TFrameListener* listener) {
  Listeners.erase(std::remove(Listeners.begin(), Listeners.end(), listener), Listeners.end());
}

void TToolHost::FrameDone(bool sound_mixed) {
  // A listener may close its window while being called.
  std::vector<TFrameListener*> listeners = Listeners;
  for (TFrameListener* listener : listeners)
    if (std::find(Listeners.begin(), Listeners.end(), listener) != Listeners.end()) listener->FrameDone(sound_mixed);
}

void TToolHost::SetDialogs(TToolDialogs* dialogs) { CurrentDialogs = dialogs ? dialogs : QtDialogs.get(); }

void TToolHost::ShowError(QWidget* parent, const std::string& text) {
  if (OnError) {
    OnError(text);
    return;
  }
  QMessageBox::critical(parent, QString::fromStdString(Translate("SError")), QString::fromStdString(text));
}

TToolHost& ToolHost() {
  static TToolHost host;
  return host;
}
