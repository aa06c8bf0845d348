/*
 * Turns SIGTERM, SIGHUP and SIGINT into an event-loop call through one process-wide non-blocking
 * pipe. The handler writes the signal number as a byte, and a notifier on the read end runs a slot
 * that logs it and calls the stored callback. The handlers are installed only after the notifier
 * exists, and the destructor puts back the saved ones.
 */
#include "host/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "framework/debug_log.h"

namespace {
int Pipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
// Slot i keeps the disposition Signals[i] had before, so the destructor can restore it.
struct sigaction Previous[3];

void Handler(int signal) {
  const char byte = char(signal);
  // Only async-signal-safe calls here; a full pipe already has a call pending.
  [[maybe_unused]] ssize_t written = ::write(Pipe[1], &byte, 1);
}
}  // namespace

TExitSignals::TExitSignals(std::function<void()> on_signal, QObject* parent)
    : QObject(parent), OnSignal(std::move(on_signal)) {
  // The pipe is made once per process and later instances reuse it; if it cannot be made, no
  // handler is installed and the destructor restores nothing.
  if (Pipe[0] < 0 && ::pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    Log().Write("Exit signals are not watched: no pipe");
    return;
  }
  Notifier = std::make_unique<QSocketNotifier>(Pipe[0], QSocketNotifier::Read);
  QObject::connect(Notifier.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Up to 16 pending bytes are drained at once, so several signals before the slot runs give one
    // callback, logged by the first.
    ssize_t count = ::read(Pipe[0], bytes, sizeof bytes);
    if (count <= 0) return;
    Log().Write("Signal " + std::to_string(int(bytes[0])) + " received");
    if (OnSignal) OnSignal();
  });
  for (size_t i = 0; i < std::size(Signals); ++i) {
    struct sigaction action = {};
    action.sa_handler = &Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(Signals[i], &action, &Previous[i]);
  }
}

TExitSignals::~TExitSignals() {
  if (!Notifier) return;
  for (size_t i = 0; i < std::size(Signals); ++i) sigaction(Signals[i], &Previous[i], nullptr);
  Notifier.reset();
}
