#pragma once
// The about window: the program's title, version and licence.
#include <QDialog>

class QLabel;

class TAboutForm : public QDialog {
 public:
  explicit TAboutForm(QWidget* parent);
  void Execute();

  QLabel *Title = nullptr, *Version = nullptr, *Licence = nullptr;
};

// The program's version, as the build names it.
const char* ProgramVersion();
