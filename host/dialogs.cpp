/*
 * Keeps two process-wide values in function-local statics: the auto-answer flag and the depth of
 * nested modal runs. ExecDialog logs each run, counts it as modal for its whole length, and when
 * auto-answering arms a 300 ms timer that accepts the dialog.
 */
#include "host/dialogs.h"

#include <QTimer>

#include "framework/debug_log.h"
#include "framework/languages.h"

QString Tr(const std::string& identifier) { return QString::fromStdString(Translate(identifier)); }

bool& AutoAnswerDialogs() {
  static bool automatic = false;
  return automatic;
}

int& TModalScope::Depth() {
  static int depth = 0;
  return depth;
}

int ExecDialog(QDialog& dialog, const std::string& log_name) {
  TLogScope scope(log_name + ".Execute");
  TModalScope modal;
  if (AutoAnswerDialogs()) QTimer::singleShot(300, &dialog, &QDialog::accept);
  return dialog.exec();
}
