/*
 * Controls a TPyldin601's two disk slots, floppy pause and four machine flags. The spin box and
 * the check boxes write straight into the machine's fields and ignore signals while Updating is
 * set, so values pushed by Refresh are not written back. Disk changes all go through Insert, which
 * hands the name to InsertPyldinDisk and then refreshes the name fields. Connect casts the
 * machine; for any other type Pyldin is null and every handler returns at once.
 */
#include "host_tools/pyldin/pyldin_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <string>

#include "framework/languages.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/pyldin/pyldin601.h"

TPyldinForm::TPyldinForm() : TToolForm("TPyldinForm", "SPyldinFormCaption", "SPyldinItem") {
  auto* layout = new QVBoxLayout(this);
  DisksGroup = new QGroupBox;
  auto* grid = new QGridLayout(DisksGroup);
  for (int drive = 0; drive < 2; ++drive) {
    DriveLabels[size_t(drive)] = new QLabel;
    auto* name = new QLineEdit;
    // Read-only: the name changes only through Insert and is shown by Refresh.
    name->setReadOnly(true);
    name->setObjectName(QString("DiskName%1").arg(drive));
    DiskNames[size_t(drive)] = name;
    auto* choose = new QPushButton;
    choose->setObjectName(QString("Choose%1").arg(drive));
    connect(choose, &QPushButton::clicked, this, [this, drive] { ChooseImage(drive); });
    // The caption is also the name passed to Insert for this drive.
    auto* host = new QPushButton(drive == 0 ? "A:" : "B:");
    host->setObjectName(QString("Host%1").arg(drive));
    // Only this button ever reaches a real floppy drive.
    connect(host, &QPushButton::clicked, this, [this, drive] { Insert(drive, drive == 0 ? "A:" : "B:"); });
    auto* eject = new QPushButton;
    eject->setObjectName(QString("Eject%1").arg(drive));
    // Passes an empty name for this drive to InsertPyldinDisk.
    connect(eject, &QPushButton::clicked, this, [this, drive] { Insert(drive, ""); });
    ChooseButtons[size_t(drive)] = choose;
    HostButtons[size_t(drive)] = host;
    EjectButtons[size_t(drive)] = eject;
    grid->addWidget(DriveLabels[size_t(drive)], drive, 0);
    grid->addWidget(name, drive, 1);
    grid->addWidget(choose, drive, 2);
    grid->addWidget(host, drive, 3);
    grid->addWidget(eject, drive, 4);
  }
  PauseLabel = new QLabel;
  FloppyPause = new QSpinBox;
  FloppyPause->setObjectName("FloppyPause");
  // The range limits which pause values the spin box can pass on to the machine.
  FloppyPause->setRange(0, 1000);
  connect(FloppyPause, &QSpinBox::valueChanged, this, [this](int value) {
    if (!Updating && Pyldin) Pyldin->FloppyPause = value;
  });
  grid->addWidget(PauseLabel, 2, 0, 1, 2);
  grid->addWidget(FloppyPause, 2, 2);
  layout->addWidget(DisksGroup);

  ColorMonitor = new QCheckBox;
  ColorMonitor->setObjectName("ColorMonitor");
  connect(ColorMonitor, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !Pyldin) return;
    Pyldin->ColorMonitor = on;
    // UpdatePalette runs right after the flag changes, so the new colour mode takes effect at
    // once.
    Pyldin->UpdatePalette();
  });
  HardwareError = new QCheckBox;
  HardwareError->setObjectName("HardwareError");
  connect(HardwareError, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Pyldin) Pyldin->HardwareError = on;
  });
  TrueCursor = new QCheckBox;
  TrueCursor->setObjectName("TrueCursor");
  connect(TrueCursor, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Pyldin) Pyldin->TrueCursor = on;
  });
  GreyResetKey = new QCheckBox;
  GreyResetKey->setObjectName("GreyResetKey");
  connect(GreyResetKey, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Pyldin) Pyldin->GreyResetKey = on;
  });
  for (QCheckBox* box : {ColorMonitor, HardwareError, TrueCursor, GreyResetKey}) layout->addWidget(box);
  layout->addStretch();
  Retranslate();
}

void TPyldinForm::Retranslate() {
  DisksGroup->setTitle(Tr("SPyldinDisks"));
  for (int drive = 0; drive < 2; ++drive) {
    DriveLabels[size_t(drive)]->setText(Tr(drive == 0 ? "SPyldinDrive0" : "SPyldinDrive1"));
    ChooseButtons[size_t(drive)]->setText(Tr("SPyldinChooseImage"));
    EjectButtons[size_t(drive)]->setText(Tr("SPyldinEject"));
  }
  PauseLabel->setText(Tr("SPyldinFloppyPause"));
  ColorMonitor->setText(Tr("SPyldinColorMonitor"));
  HardwareError->setText(Tr("SPyldinHardwareError"));
  TrueCursor->setText(Tr("SPyldinTrueCursor"));
  GreyResetKey->setText(Tr("SPyldinGreyResetKey"));
}

void TPyldinForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Null when the machine is not a TPyldin601.
  Pyldin = dynamic_cast<TPyldin601*>(&machine);
  Refresh();
}

void TPyldinForm::Disconnect() {
  Pyldin = nullptr;
  TToolForm::Disconnect();
}

void TPyldinForm::ChooseImage(int drive) {
  if (!Pyldin) return;
  // Caption and pattern pairs separated by bars: disk images first, then all files.
  const std::string filter = Translate("SPyldinImageFilter") + " (*.img)|*.img|" + Translate("SAllFilesFilter") + " (*.*)|*";
  int type = 1;
  std::optional<std::string> name = ToolHost().Dialogs().OpenFile(this, Translate("SPyldinChooseImage"), filter, type);
  // A cancelled dialog leaves the drive untouched.
  if (name) Insert(drive, *name);
}

// The disk leaving the slot is written back first; a failure is reported by
// the guard around the window's events and the old disk stays.
void TPyldinForm::Insert(int drive, const std::string& name) {
  if (!Pyldin) return;
  Pyldin->InsertPyldinDisk(name, drive);
  Refresh();
}

void TPyldinForm::Refresh() {
  if (!Pyldin) return;
  // Unlike the handlers, Refresh does not stop on Updating; the guard silences the handlers while
  // setValue and setChecked run.
  TUpdateGuard guard(Updating);
  for (int drive = 0; drive < 2; ++drive) {
    // The name comes from the machine's slot, so the field shows what the machine accepted, not
    // what was asked for.
    const std::string& name = Pyldin->DiskSlot(drive).Name();
    DiskNames[size_t(drive)]->setText(QString::fromStdString(name));
  }
  FloppyPause->setValue(Pyldin->FloppyPause);
  ColorMonitor->setChecked(Pyldin->ColorMonitor);
  HardwareError->setChecked(Pyldin->HardwareError);
  TrueCursor->setChecked(Pyldin->TrueCursor);
  GreyResetKey->setChecked(Pyldin->GreyResetKey);
}
