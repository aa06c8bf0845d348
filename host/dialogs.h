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

// Runs the dialog modally and logs it; returns QDialog's result.
int ExecDialog(QDialog& dialog, const std::string& log_name);
