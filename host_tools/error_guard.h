#pragma once
// The one guard around every way the toolkit calls into the program: menu
// commands, buttons, dialog callbacks, timers and event handlers of the
// main window and the tool windows. An error (EEmulatorError or any other
// std::exception) is written to the debug log and shown in the message
// window, and the program and the running machine carry on; an EAbort was
// reported where it arose and ends the operation silently.
#include <QApplication>
#include <exception>
#include <string>
#include <utility>

// Writes the error to the debug log and shows it (ToolHost().ShowError). While
// one error message is open, further errors (a timer failing on every tick)
// are only logged.
void ReportError(const std::string& text);

// Inside a catch block: reports the error being handled, or nothing for an EAbort.
void ReportCurrentError();

// Runs the work under the guard; false when an error or an abort ended it.
template <class F>
bool RunGuarded(F&& work) {
  try {
    std::forward<F>(work)();
    return true;
  } catch (...) {
    ReportCurrentError();
    return false;
  }
}

// A slot without arguments for QObject::connect that runs under the guard.
template <class F>
auto Guarded(F work) {
  return [work = std::move(work)] { RunGuarded(work); };
}

// The application object of the desktop program and its tests: every event
// the toolkit delivers (and so every slot a button, a menu or a timer calls)
// runs under the guard, also the ones no window wraps itself.
class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
