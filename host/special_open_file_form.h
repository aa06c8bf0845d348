#pragma once
// The program-file confirmation window: the file's information lines and
// the buttons "load", "load and run" and "cancel".
#include <QDialog>

#include "framework/file_formats.h"

class QPlainTextEdit;
class QPushButton;

class TSpecialOpenFileForm : public QDialog {
 public:
  TSpecialOpenFileForm(QWidget* parent, const TSpecialOpenFile& content);
  // Shows the window and returns the button pressed (None for cancel or close).
  TSpecialOpenFile::TAnswer Execute();

  QPlainTextEdit* Lines = nullptr;
  QPushButton* LoadButton = nullptr;
  QPushButton* RunButton = nullptr;
  QPushButton* CancelButton = nullptr;
  TSpecialOpenFile::TAnswer Answer = TSpecialOpenFile::TAnswer::None;
};

// The lines as shown: each label's translated text once, its values under it.
QString SpecialOpenFileText(const TSpecialOpenFile& content);
