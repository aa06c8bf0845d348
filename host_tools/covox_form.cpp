/*
 * Mirrors the machine's Covox device in a small settings window: one check box switches its sound,
 * another switches smoothing in its sound buffer, a spin box sets the smoothing amount, and a bar
 * shows its meter level. Connect looks the device up, and Refresh copies its state into the
 * controls while Updating is set. The toggled and valueChanged handlers return early while
 * Updating is set, so they do not write those values back to the device. After Disconnect clears
 * the device pointer, every handler and Refresh return without doing anything.
 */
#include "host_tools/covox_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <cmath>

#include "chips/sound/covox.h"
#include "computer/computer.h"
#include "output/sound_buffer.h"

TCovoxForm::TCovoxForm() : TToolForm("TCovoxForm", "SCovoxFormCaption", "SCovoxItem") {
  auto* layout = new QGridLayout(this);
  Enabled = new QCheckBox;
  Enabled->setObjectName("SoundEnabled");
  connect(Enabled, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Covox) Covox->SoundEnabled = on;
  });
  Smooth = new QCheckBox;
  Smooth->setObjectName("Smooth");
  connect(Smooth, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !Covox) return;
    Covox->Buffer()->Smooth = on;
    // Refresh runs here so that the amount field and its label are enabled only while smoothing is
    // on.
    Refresh();
  });
  AmountLabel = new QLabel;
  Amount = new QSpinBox;
  Amount->setObjectName("SmoothAmount");
  // When Refresh loads a buffer smoothing value outside 1..50, the spin box shows it clamped to
  // this range.
  Amount->setRange(1, 50);
  connect(Amount, &QSpinBox::valueChanged, this, [this](int value) {
    if (!Updating && Covox) Covox->Buffer()->SetSmoothValue(value);
  });
  MeterLabel = new QLabel;
  Meter = new QProgressBar;
  Meter->setObjectName("Meter");
  Meter->setRange(0, 100);
  Meter->setTextVisible(false);
  layout->addWidget(Enabled, 0, 0, 1, 2);
  layout->addWidget(Smooth, 1, 0, 1, 2);
  layout->addWidget(AmountLabel, 2, 0);
  layout->addWidget(Amount, 2, 1);
  layout->addWidget(MeterLabel, 3, 0);
  layout->addWidget(Meter, 3, 1);
  layout->setRowStretch(4, 1);
  Retranslate();
}

void TCovoxForm::Retranslate() {
  Enabled->setText(Tr("SSoundEnabled"));
  Smooth->setText(Tr("SSoundSmoothing"));
  AmountLabel->setText(Tr("SSoundSmoothingAmount"));
  MeterLabel->setText(Tr("SCovoxLevel"));
}

void TCovoxForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Covox = machine.FindDevice<TCovox>();
  Refresh();
}

void TCovoxForm::Disconnect() {
  // Once this is null, the handlers and Refresh return without reaching any device.
  Covox = nullptr;
  TToolForm::Disconnect();
}

void TCovoxForm::Refresh() {
  if (!Covox) return;
  TUpdateGuard guard(Updating);
  Enabled->setChecked(Covox->SoundEnabled);
  Smooth->setChecked(Covox->Buffer()->Smooth);
  Amount->setValue(Covox->Buffer()->SmoothValue());
  Amount->setEnabled(Covox->Buffer()->Smooth);
  AmountLabel->setEnabled(Covox->Buffer()->Smooth);
  double level = Covox->MeterLevel();
  // The level is clamped to the bar's 0..100 range and rounded, so 57.6 shows as 58 and 130 shows
  // as 100. A NaN or infinite level is caught first and shows as 0.
  Meter->setValue(std::isfinite(level) ? int(std::lround(std::clamp(level, 0.0, 100.0))) : 0);
}
