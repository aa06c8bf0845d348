/*
 * Shows one checkbox for the TSpeaker's SoundEnabled switch. A toggle writes the switch only when
 * a speaker is connected and Updating is clear. Refresh sets the box under TUpdateGuard, so the
 * box's own toggled signal is ignored. Connect looks up the speaker before it refreshes.
 */
#include "host_tools/speaker_form.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "chips/sound/speaker.h"
#include "computer/computer.h"

TSpeakerForm::TSpeakerForm() : TToolForm("TSpeakerForm", "SSpeakerFormCaption", "SSpeakerItem") {
  auto* layout = new QVBoxLayout(this);
  Enabled = new QCheckBox;
  Enabled->setObjectName("SoundEnabled");
  connect(Enabled, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Speaker) Speaker->SoundEnabled = on;
  });
  layout->addWidget(Enabled);
  layout->addStretch();
  Retranslate();
}

void TSpeakerForm::Retranslate() { Enabled->setText(Tr("SSoundEnabled")); }

void TSpeakerForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Speaker = machine.FindDevice<TSpeaker>();
  Refresh();
}

void TSpeakerForm::Disconnect() {
  Speaker = nullptr;
  TToolForm::Disconnect();
}

void TSpeakerForm::Refresh() {
  if (!Speaker) return;
  TUpdateGuard guard(Updating);
  Enabled->setChecked(Speaker->SoundEnabled);
}
