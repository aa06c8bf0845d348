#pragma once
// The tips window: one tip at a time, the next one each time it opens, and
// the "show at startup" box bound to the setting of that name.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
struct TCommonSettings;

// The language identifiers of the tips, in the order they are shown.
const std::vector<std::string>& TipIdentifiers();

class TTipsForm : public QDialog {
 public:
  // Shows the tip after "LastTip" and remembers it there.
  TTipsForm(QWidget* parent, TCommonSettings& settings);
  void Execute();
  void NextTip();

  QLabel* Tip = nullptr;
  QCheckBox* ShowAtStartup = nullptr;
  QPushButton *Next = nullptr, *Close = nullptr;

 private:
  TCommonSettings& Settings;
};
