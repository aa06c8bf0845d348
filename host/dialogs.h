#pragma once
// Helpers shared by the program's windows: texts through the language, and
// modal runs that an automated session can answer on its own.
#include <QDialog>
#include <QString>
#include <string>

// The text of a language identifier (or the text itself) as a QString.
QString Tr(const std::string& identifier);

// When set, every modal window closes itself with its default answer shortly
// after it appears (automated runs of the program and end-to-end tests).
bool& AutoAnswerDialogs();

// While a modal window runs (its own event loop), no frame may run: an
// importer waiting for an answer must not see the machine move on.
class TModalScope {
 public:
  TModalScope() { ++Depth(); }
  ~TModalScope() { --Depth(); }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;
  static bool Active() { return Depth() > 0; }

 private:
  static int& Depth();
};

// Runs the dialog modally and logs it; returns QDialog's result.
int ExecDialog(QDialog& dialog, const std::string& log_name);
