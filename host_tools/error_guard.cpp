/*
 * Logs every reported error and shows at most one message window at a time. The application's
 * notify runs each event delivery inside RunGuarded.
 */
#include "host_tools/error_guard.h"

#include "framework/debug_log.h"
#include "framework/errors.h"
#include "host_tools/tool_host.h"

namespace {
// Set while a message window is open, so an error raised during it is only logged.
bool Showing = false;
}

void ReportError(const std::string& text) {
  Log().Write("Error: " + text);
  if (Showing) return;
  Showing = true;
  try {
    ToolHost().ShowError(QApplication::activeWindow(), text);
  } catch (...) {
    // The message window itself failed; the log has the error.
  }
  Showing = false;
}

void ReportCurrentError() {
  try {
    // Rethrows the exception being handled so that its type picks the branch. Called outside a
    // catch block, this would call std::terminate.
    throw;
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("Unknown error");
  }
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  // If a handler throws, the error is reported and the event counts as not handled (false).
  RunGuarded([&] { result = QApplication::notify(receiver, event); });
  return result;
}
