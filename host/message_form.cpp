/*
 * Shows a modal message with word-wrapped text, OK and Cancel, and optionally an ask-again check
 * box, then turns the way it was closed into an answer. Construction builds the widgets, Run shows
 * the window and maps the result through Flags, and AskAgain reads the box afterwards. Confirm
 * uses all three and writes the box's final state back through ask_again. Inform hides Cancel and
 * ignores the answer.
 */
#include "host/message_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/dialogs.h"

TMessageForm::TMessageForm(QWidget* parent, const std::string& caption, const std::string& message,
                           bool with_check_box, bool ask_again, int flags)
    : QDialog(parent), Flags(flags) {
  setWindowTitle(Tr(caption));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(Tr(message), this);
  text->setWordWrap(true);
  layout->addWidget(text);
  if (with_check_box) {
    AskBox = new QCheckBox(Tr("SAskAgain"), this);
    AskBox->setChecked(ask_again);
    layout->addWidget(AskBox);
  }
  auto* buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton(Tr("SOkayButton"), QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton(Tr("SButtonCancel"), QDialogButtonBox::RejectRole);
  OkButton->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

TMessageForm::TAnswer TMessageForm::Run() {
  bool ok = ExecDialog(*this, "TMessageForm") == QDialog::Accepted;
  // Flags only rename the two outcomes. With OkIsYes an accepted window answers Yes instead of Ok,
  // and with CancelIsNo a rejected one answers No instead of Cancel; Confirm's default flags give
  // Yes or No.
  if (ok) return (Flags & OkIsYes) ? TAnswer::Yes : TAnswer::Ok;
  return (Flags & CancelIsNo) ? TAnswer::No : TAnswer::Cancel;
}

// Without a check box AskBox stays null, so the answer is false.
bool TMessageForm::AskAgain() const { return AskBox && AskBox->isChecked(); }

bool Confirm(QWidget* parent, const std::string& caption, const std::string& message, bool& ask_again, int flags) {
  TMessageForm form(parent, caption, message, true, ask_again, flags);
  auto answer = form.Run();
  ask_again = form.AskAgain();
  // Both accepting answers count as consent, and any result other than Accepted yields No or
  // Cancel and so false.
  return answer == TMessageForm::TAnswer::Yes || answer == TMessageForm::TAnswer::Ok;
}

void Inform(QWidget* parent, const std::string& caption, const std::string& message) {
  TMessageForm form(parent, caption, message, false, false, 0);
  // Only OK is left to press, and Run's answer is discarded.
  form.CancelButton->hide();
  form.Run();
}
