/*
 * Shows the tips one at a time and keeps the position in the shared settings. The constructor
 * binds the check box directly to ShowTipsAtStartup and calls NextTip once, so each opening
 * advances LastTip by one. The Next button advances it again.
 */
#include "host/tips_form.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/common_settings.h"
#include "host/dialogs.h"

const std::vector<std::string>& TipIdentifiers() {
  static const std::vector<std::string> tips = {"STip1", "STip2", "STip3", "STip4", "STip5"};
  return tips;
}

TTipsForm::TTipsForm(QWidget* parent, TCommonSettings& settings) : QDialog(parent), Settings(settings) {
  setObjectName("TTipsForm");
  setWindowTitle(Tr("STipsFormCaption"));
  auto* layout = new QVBoxLayout(this);
  Tip = new QLabel;
  Tip->setWordWrap(true);
  Tip->setMinimumHeight(80);
  layout->addWidget(Tip, 1);
  ShowAtStartup = new QCheckBox(Tr("SShowTipsAtStartup"));
  ShowAtStartup->setChecked(Settings.ShowTipsAtStartup);
  layout->addWidget(ShowAtStartup);
  auto* buttons = new QDialogButtonBox;
  Next = buttons->addButton(Tr("SNextTip"), QDialogButtonBox::ActionRole);
  Close = buttons->addButton(Tr("SClose"), QDialogButtonBox::AcceptRole);
  layout->addWidget(buttons);
  resize(400, 200);
  // The setting changes as soon as the box is toggled, before the window closes.
  QObject::connect(ShowAtStartup, &QCheckBox::toggled, this, [this](bool on) { Settings.ShowTipsAtStartup = on; });
  QObject::connect(Next, &QPushButton::clicked, this, [this] { NextTip(); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  NextTip();
}

void TTipsForm::NextTip() {
  const int count = int(TipIdentifiers().size());
  // A stored index from another tip list is brought into range.
  const int last = Settings.LastTip < 0 || Settings.LastTip >= count ? count - 1 : Settings.LastTip;
  // Wraps around: with five tips, a LastTip of 4 gives 0. A stored -1 or 7 is treated as 4, so the
  // first tip shown is index 0.
  Settings.LastTip = (last + 1) % count;
  Tip->setText(Tr(TipIdentifiers()[size_t(Settings.LastTip)]));
}

void TTipsForm::Execute() { ExecDialog(*this, "TTipsForm"); }
