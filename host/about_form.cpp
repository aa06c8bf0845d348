/*
 * Builds the about dialog as a vertical stack of three centred labels (title, version, licence)
 * above one OK button. Every visible text comes from language identifiers through Tr. Execute runs
 * the dialog modally through ExecDialog, so automated sessions answer it too. ProgramVersion gives
 * "0" when the build defines no version.
 */
#include "host/about_form.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "host/dialogs.h"

#ifndef VARNIX_VERSION
#define VARNIX_VERSION "0"
#endif

const char* ProgramVersion() { return VARNIX_VERSION; }

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TAboutForm");
  setWindowTitle(Tr("SAboutFormCaption"));
  auto* layout = new QVBoxLayout(this);
  Title = new QLabel(Tr("SApplicationTitle"));
  QFont font = Title->font();
  // Doubles the label's current point size while keeping its font family; for example, 9 pt
  // becomes 18 pt.
  font.setPointSizeF(font.pointSizeF() * 2);
  font.setBold(true);
  Title->setFont(font);
  Title->setAlignment(Qt::AlignCenter);
  layout->addWidget(Title);
  Version = new QLabel(Tr("SAboutVersion") + " " + QString::fromLatin1(ProgramVersion()));
  Version->setAlignment(Qt::AlignCenter);
  layout->addWidget(Version);
  Licence = new QLabel(Tr("SAboutLicence"));
  Licence->setWordWrap(true);
  Licence->setAlignment(Qt::AlignCenter);
  layout->addWidget(Licence);
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(Tr("SOkayButton"), QDialogButtonBox::AcceptRole);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void TAboutForm::Execute() { ExecDialog(*this, "TAboutForm"); }
