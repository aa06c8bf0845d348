#pragma once
// SIGTERM, SIGHUP and SIGINT (logout, shutdown, kill, Ctrl+C in the
// terminal) reach the event loop as a call, so the program ends the way its
// Exit command does and saves what it saves at exit. The signal handler only
// writes a byte into a pipe that the event loop watches.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class TExitSignals : public QObject {
 public:
  // Installs the handlers; the previous ones come back when this is destroyed.
  explicit TExitSignals(std::function<void()> on_signal, QObject* parent = nullptr);
  ~TExitSignals() override;

 private:
  std::function<void()> OnSignal;
  std::unique_ptr<QSocketNotifier> Notifier;
};
