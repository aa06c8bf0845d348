/*
 * Shows and changes the running machine's clock, the frame driver's acceleration and the machine's
 * step mode. Connect records the clock at connection time as the standard frequency that the
 * Default button restores, and fills the edit fields. Edits are applied when editing finishes, and
 * each field then shows the value the machine kept. Refresh copies the machine's and the driver's
 * state into the controls while Updating is set, so the toggled handlers do not write it back, and
 * it leaves a field the user is typing in alone.
 */
#include "host_tools/machine_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "computer/computer.h"
#include "emulator/frame_driver.h"
#include "framework/errors.h"
#include "framework/text_util.h"
#include "host_tools/tool_host.h"
#include "output/emulator_renderer.h"

TMachineForm::TMachineForm() : TToolForm("TMachineForm", "SMachineFormCaption", "SMachineItem") {
  auto* layout = new QVBoxLayout(this);
  FrequencyGroup = new QGroupBox;
  auto* frequency = new QGridLayout(FrequencyGroup);
  StandardLabel = new QLabel;
  StandardText = new QLineEdit;
  StandardText->setObjectName("StandardFrequency");
  // The standard clock is only displayed, with its digits grouped by Refresh.
  StandardText->setReadOnly(true);
  CurrentLabel = new QLabel;
  CurrentText = new QLineEdit;
  CurrentText->setObjectName("CurrentFrequency");
  connect(CurrentText, &QLineEdit::editingFinished, this, [this] { FrequencyEdited(); });
  frequency->addWidget(StandardLabel, 0, 0);
  frequency->addWidget(StandardText, 0, 1);
  frequency->addWidget(CurrentLabel, 1, 0);
  frequency->addWidget(CurrentText, 1, 1);
  layout->addWidget(FrequencyGroup);

  auto* buttons = new QHBoxLayout;
  DefaultButton = new QPushButton;
  DefaultButton->setObjectName("Default");
  connect(DefaultButton, &QPushButton::clicked, this, [this] {
    if (!Machine()) return;
    // Restores the clock recorded at Connect, not one read now.
    Machine()->SetFrequency(Standard);
    Refresh();
  });
  AccelerationButton = new QPushButton;
  AccelerationButton->setObjectName("Acceleration");
  AccelerationButton->setCheckable(true);
  connect(AccelerationButton, &QPushButton::toggled, this, [this](bool on) {
    if (Updating) return;
    // With no frame driver the toggle changes nothing, and Refresh then shows the button
    // unchecked.
    if (TFrameDriver* driver = ToolHost().Driver()) driver->SetAcceleration(on);
  });
  buttons->addWidget(DefaultButton);
  buttons->addWidget(AccelerationButton);
  layout->addLayout(buttons);

  auto* step = new QHBoxLayout;
  StepMode = new QCheckBox;
  StepMode->setObjectName("StepMode");
  connect(StepMode, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !Machine()) return;
    Machine()->SetStepMode(on);
  });
  StepCountLabel = new QLabel;
  StepCount = new QLineEdit;
  StepCount->setObjectName("StepCount");
  connect(StepCount, &QLineEdit::editingFinished, this, [this] { StepCountEdited(); });
  step->addWidget(StepMode);
  step->addWidget(StepCountLabel);
  step->addWidget(StepCount);
  layout->addLayout(step);
  layout->addStretch();
  Retranslate();
  RefreshWhileShown();  // the clock and acceleration change under the window
  // A window that measures the machine's clock is opened at real speed.
  if (TFrameDriver* driver = ToolHost().Driver()) driver->SetAcceleration(false);
}

void TMachineForm::Retranslate() {
  FrequencyGroup->setTitle(Tr("SFrequency"));
  StandardLabel->setText(Tr("SStandardFrequency"));
  CurrentLabel->setText(Tr("SCurrentFrequency"));
  CurrentText->setToolTip(Tr("SFrequencyHint"));
  DefaultButton->setText(Tr("SDefault"));
  AccelerationButton->setText(Tr("SAccelerationMachine"));
  StepMode->setText(Tr("SStepMode"));
  StepMode->setToolTip(Tr("SStepModeHint"));
  StepCountLabel->setText(Tr("SStepCount"));
  StepCount->setToolTip(Tr("SStepCountHint"));
}

void TMachineForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Whatever clock the machine has at connection becomes the standard that Default restores.
  Standard = machine.Frequency();
  CurrentText->setText(QString::number(machine.Frequency()));
  StepCount->setText(QString::number(machine.StepTacts()));
  Refresh();
}

// Whole numbers only; the machine refuses clocks it cannot run, and the
// field then shows the clock that stays.
void TMachineForm::FrequencyEdited() {
  if (!Machine()) return;
  // Text that parses to no whole number and clocks the machine refuses both end in showing the
  // machine's current clock, so the field reverts to the old value.
  if (std::optional<int32_t> hz = ParseInteger(Trim(CurrentText->text().toStdString()))) {
    try {
      // Only an EEmulatorError is swallowed here; other exceptions pass on to the error guard.
      Machine()->SetFrequency(*hz);
    } catch (const EEmulatorError&) {
    }
  }
  // setText clears the modified flag, so later calls to Refresh update this field again.
  CurrentText->setText(QString::number(Machine()->Frequency()));
  Refresh();
}

void TMachineForm::StepCountEdited() {
  if (!Machine()) return;
  if (std::optional<int32_t> tacts = ParseInteger(Trim(StepCount->text().toStdString()))) {
    try {
      // Step counts follow the same rule as the clock: refused or unparseable text reverts to the
      // machine's step count.
      Machine()->SetStepTacts(*tacts);
    } catch (const EEmulatorError&) {
    }
  }
  StepCount->setText(QString::number(Machine()->StepTacts()));
  Refresh();
}

void TMachineForm::Refresh() {
  TComputer* machine = Machine();
  // Returns while Updating is already set, so a refresh triggered from inside another does
  // nothing.
  if (Updating || !machine) return;
  TUpdateGuard guard(Updating);
  StandardText->setText(QString::fromStdString(GroupDigits(Standard)));
  // A field being typed in keeps the user's text until it is finished.
  if (!CurrentText->isModified() && !CurrentText->hasFocus())
    CurrentText->setText(QString::number(machine->Frequency()));
  StepMode->setChecked(machine->StepMode());
  if (!StepCount->isModified() && !StepCount->hasFocus()) StepCount->setText(QString::number(machine->StepTacts()));
  TFrameDriver* driver = ToolHost().Driver();
  // The button is unchecked when there is no frame driver.
  AccelerationButton->setChecked(driver && driver->Acceleration());
}
