#pragma once
// The confirmation window: a message, OK and Cancel, and optionally a check
// box "ask again next time".
#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

class TMessageForm : public QDialog {
 public:
  enum TFlags { OkIsYes = 2, CancelIsNo = 4 };
  enum class TAnswer { Ok, Cancel, Yes, No };

  TMessageForm(QWidget* parent, const std::string& caption, const std::string& message, bool with_check_box,
               bool ask_again, int flags);
  TAnswer Run();
  bool AskAgain() const;

  QCheckBox* AskBox = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

 private:
  int Flags;
};

// Asks with the check box; ask_again takes its final state. True for "yes"/"OK".
bool Confirm(QWidget* parent, const std::string& caption, const std::string& message, bool& ask_again,
             int flags = TMessageForm::OkIsYes | TMessageForm::CancelIsNo);
// Tells without the check box.
void Inform(QWidget* parent, const std::string& caption, const std::string& message);
