#include "host_tools/tool_host.h"

#include <QMessageBox>
#include <algorithm>

#include "framework/folders.h"
#include "framework/frame_driver.h"
#include "framework/languages.h"
#include "host_tools/frame_listener.h"
#include "host_tools/qt_tool_dialogs.h"

TToolHost::TToolHost()
    : CaptureFolder(Folders().CapturedFolder()),
      QtDialogs(std::make_unique<TQtToolDialogs>()),
      CurrentDialogs(QtDialogs.get()) {}

TToolHost::~TToolHost() = default;

void TToolHost::SetDriver(TFrameDriver* driver) {
  FrameDriver = driver;
  if (!driver || std::find(HookedDrivers.begin(), HookedDrivers.end(), driver) != HookedDrivers.end()) return;
  HookedDrivers.push_back(driver);
  driver->FrameListeners.push_back([this, driver] {
    if (FrameDriver == driver) FrameDone(driver->SoundMixed);
  });
}

void TToolHost::AddFrameListener(TFrameListener* listener) {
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
