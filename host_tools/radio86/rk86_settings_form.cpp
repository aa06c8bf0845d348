/*
 * Builds the Radio-86RK settings window, a memory-size combo box and a cursor checkbox, and keeps
 * them in step with the connected TRK86. The signal handlers send user edits straight to the
 * machine. Refresh and Retranslate change the widgets under TUpdateGuard, so the Updating flag
 * stops those handlers from writing the same values back. Connect sets Machine86 before it
 * refreshes. Disconnect clears Machine86 first, so any late signal reaches no machine.
 */
#include "host_tools/radio86/rk86_settings_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "chips/intel/intel8275.h"
#include "machines/radio86/rk86.h"

TRK86SettingsForm::TRK86SettingsForm() : TToolForm("TRK86SettingsForm", "SRK86SettingsFormCaption", "SRK86SettingsItem") {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  MemoryLabel = new QLabel;
  MemorySize = new QComboBox;
  MemorySize->setObjectName("MemorySize");
  MemorySize->addItems({QString(), QString()});  // 0: 16 KB, 1: 32 KB
  form->addRow(MemoryLabel, MemorySize);
  layout->addLayout(form);
  ShowCursor = new QCheckBox;
  ShowCursor->setObjectName("ShowCursor");
  layout->addWidget(ShowCursor);
  layout->addStretch();
  connect(MemorySize, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The index is -1 when the combo box has no current item. Only index 1 selects 32 KB.
    if (!Updating && Machine86 && index >= 0) Machine86->SetMemorySize32(index == 1);
  });
  connect(ShowCursor, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Machine86) Machine86->CRT()->ShowCursor = on;
  });
  Retranslate();
}

void TRK86SettingsForm::Retranslate() {
  TUpdateGuard guard(Updating);
  MemoryLabel->setText(Tr("SRK86SettingsMemorySize"));
  MemorySize->setItemText(0, Tr("SRK86Memory16"));
  MemorySize->setItemText(1, Tr("SRK86Memory32"));
  ShowCursor->setText(Tr("SRK86SettingsShowCursor"));
}

void TRK86SettingsForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Machine86 = dynamic_cast<TRK86*>(&machine);
  Refresh();
}

void TRK86SettingsForm::Disconnect() {
  Machine86 = nullptr;
  TToolForm::Disconnect();
}

void TRK86SettingsForm::Refresh() {
  if (!Machine86) return;
  TUpdateGuard guard(Updating);
  MemorySize->setCurrentIndex(Machine86->MemorySize32() ? 1 : 0);
  ShowCursor->setChecked(Machine86->CRT()->ShowCursor);
}
