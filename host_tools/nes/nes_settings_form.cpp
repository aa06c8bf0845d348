/*
 * Edits a TNES console's television standard, custom timing, auto-repeat and joypad key bindings.
 * Connect casts the machine to TNES; for any other machine Console stays null and every handler
 * does nothing. Each edit parses its text, checks it, writes it to the console, then calls
 * Refresh, which rewrites all controls from the console under the Updating guard. So rejected
 * input is always replaced by the value the console actually holds.
 */
#include "host_tools/nes/nes_settings_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/languages.h"
#include "framework/text_util.h"
#include "framework/virtual_keys.h"

namespace {

// The timing fields in window order, with their object names and captions.
struct TTimingField {
  // Object name of the line edit for this field.
  const char* Name;
  const char* Caption;
};
// The order must match the cases of TimingValue, because both are indexed by the same field
// number.
constexpr TTimingField TimingFieldList[4] = {
    {"TactsPerFrame", "SNESTactsPerFrame"},
    {"VBlankScanline", "SNESVBlankScanline"},
    {"FirstScanline", "SNESFirstScanline"},
    {"LastScanline", "SNESLastScanline"},
};

// Returns a reference, so one field index serves reading in Refresh and writing in
// ApplyCustomTiming; any index above 2 maps to LastScanline.
int32_t& TimingValue(TNES::TTiming& timing, int field) {
  switch (field) {
    case 0: return timing.TactsPerFrame;
    case 1: return timing.VBlankScanline;
    case 2: return timing.FirstScanline;
    default: return timing.LastScanline;
  }
}

// Indexed by the key number k that is also used for Keys and KeyLabels.
const char* const ButtonCaptions[TNES::KeyCount] = {"SNESKeyUp", "SNESKeyDown", "SNESKeyLeft", "SNESKeyRight",
                                                     "SNESKeyA",  "SNESKeyB",    "SNESKeyStart", "SNESKeySelect"};

}  // namespace

TNESSettingsForm::TNESSettingsForm() : TToolForm("TNESSettingsForm", "SNESSettingsFormCaption", "SNESSettingsItem") {
  auto* layout = new QVBoxLayout(this);

  StandardGroup = new QGroupBox;
  auto* standard = new QGridLayout(StandardGroup);
  NTSC = new QRadioButton;
  NTSC->setObjectName("NTSC");
  PAL = new QRadioButton;
  PAL->setObjectName("PAL");
  Custom = new QRadioButton;
  Custom->setObjectName("Custom");
  standard->addWidget(NTSC, 0, 0);
  standard->addWidget(PAL, 0, 1);
  standard->addWidget(Custom, 0, 2);
  // clicked comes only from the user, not from setChecked in Refresh, so Refresh does not reach
  // StandardChosen.
  connect(NTSC, &QRadioButton::clicked, this, [this] { StandardChosen(TNES::TStandard::NTSC); });
  connect(PAL, &QRadioButton::clicked, this, [this] { StandardChosen(TNES::TStandard::PAL); });
  connect(Custom, &QRadioButton::clicked, this, [this] { StandardChosen(TNES::TStandard::Custom); });
  for (int f = 0; f < TimingFields; ++f) {
    TimingLabels[size_t(f)] = new QLabel;
    Timing[size_t(f)] = new QLineEdit;
    Timing[size_t(f)]->setObjectName(TimingFieldList[f].Name);
    standard->addWidget(TimingLabels[size_t(f)], 1 + f, 0);
    standard->addWidget(Timing[size_t(f)], 1 + f, 1, 1, 2);
  }
  ApplyButton = new QPushButton;
  ApplyButton->setObjectName("ApplyTiming");
  connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyCustomTiming(); });
  // The Apply button sits under the last timing row, in the third column.
  standard->addWidget(ApplyButton, 1 + TimingFields, 2);
  layout->addWidget(StandardGroup);

  auto* repeat = new QHBoxLayout;
  AutoRepeat = new QCheckBox;
  AutoRepeat->setObjectName("AutoRepeat");
  connect(AutoRepeat, &QCheckBox::toggled, this, [this](bool on) {
    // toggled also fires from setChecked in Refresh; Updating stops that echo.
    if (!Updating && Console) Console->AutoRepeatEnabled = on;
  });
  DelayLabel = new QLabel;
  Delay = new QLineEdit;
  Delay->setObjectName("AutoRepeatDelay");
  // editingFinished fires on Enter or when focus leaves the field.
  connect(Delay, &QLineEdit::editingFinished, this, [this] { AutoRepeatDelayEdited(); });
  repeat->addWidget(AutoRepeat);
  repeat->addWidget(DelayLabel);
  repeat->addWidget(Delay);
  layout->addLayout(repeat);

  auto* joypads = new QHBoxLayout;
  for (int pad = 0; pad < 2; ++pad) {
    JoypadGroups[size_t(pad)] = new QGroupBox;
    auto* grid = new QGridLayout(JoypadGroups[size_t(pad)]);
    for (int k = 0; k < TNES::KeyCount; ++k) {
      QLabel*& label = KeyLabels[size_t(pad)][size_t(k)];
      QLineEdit*& edit = Keys[size_t(pad)][size_t(k)];
      label = new QLabel;
      edit = new QLineEdit;
      // Builds names such as Joypad1 or Joypad2 followed by the key's entry in TNES::KeyNames.
      edit->setObjectName(QString("Joypad%1%2").arg(pad + 1).arg(TNES::KeyNames[k]));
      connect(edit, &QLineEdit::editingFinished, this, [this, pad, k] { KeyEdited(pad, k); });
      grid->addWidget(label, k, 0);
      grid->addWidget(edit, k, 1);
    }
    joypads->addWidget(JoypadGroups[size_t(pad)]);
  }
  layout->addLayout(joypads);
  layout->addStretch();
  Retranslate();
}

void TNESSettingsForm::Retranslate() {
  StandardGroup->setTitle(Tr("SNESStandard"));
  // Standard names stay untranslated.
  NTSC->setText("NTSC");
  PAL->setText("PAL");
  Custom->setText(Tr("SNESCustomTiming"));
  for (int f = 0; f < TimingFields; ++f) TimingLabels[size_t(f)]->setText(Tr(TimingFieldList[f].Caption));
  ApplyButton->setText(Tr("SNESApplyTiming"));
  AutoRepeat->setText(Tr("SNESAutoRepeat"));
  DelayLabel->setText(Tr("SNESAutoRepeatDelay"));
  for (int pad = 0; pad < 2; ++pad) {
    JoypadGroups[size_t(pad)]->setTitle(Tr(pad == 0 ? "SNESHelpJoypad1" : "SNESHelpJoypad2"));
    for (int k = 0; k < TNES::KeyCount; ++k) KeyLabels[size_t(pad)][size_t(k)]->setText(Tr(ButtonCaptions[k]));
  }
}

void TNESSettingsForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Null when the machine is not a TNES, which leaves the window inert.
  Console = dynamic_cast<TNES*>(&machine);
  Refresh();
}

void TNESSettingsForm::Disconnect() {
  Console = nullptr;
  TToolForm::Disconnect();
}

void TNESSettingsForm::Refresh() {
  if (!Console || Updating) return;
  TUpdateGuard guard(Updating);
  const TNES::TStandard standard = Console->Standard();
  NTSC->setChecked(standard == TNES::TStandard::NTSC);
  PAL->setChecked(standard == TNES::TStandard::PAL);
  Custom->setChecked(standard == TNES::TStandard::Custom);
  // A copy is taken so that TimingValue can bind a non-const reference.
  TNES::TTiming timing = Console->Timing();
  for (int f = 0; f < TimingFields; ++f) {
    Timing[size_t(f)]->setText(QString::number(TimingValue(timing, f)));
    // The fields are editable only while the console reports the custom standard.
    Timing[size_t(f)]->setEnabled(Custom->isChecked());
  }
  ApplyButton->setEnabled(Custom->isChecked());
  AutoRepeat->setChecked(Console->AutoRepeatEnabled);
  Delay->setText(QString::number(Console->AutoRepeatDelay));
  for (int pad = 0; pad < 2; ++pad) {
    const TNES::TJoypadKeys& keys = pad == 0 ? Console->JoypadKeys1 : Console->JoypadKeys2;
    for (int k = 0; k < TNES::KeyCount; ++k)
      Keys[size_t(pad)][size_t(k)]->setText(QString::fromStdString(VirtualKeyName(keys[size_t(k)])));
  }
}

void TNESSettingsForm::StandardChosen(TNES::TStandard standard) {
  if (!Console || Updating) return;
  // Choosing Custom does not call SetStandard; the console keeps its old standard until Apply
  // succeeds, and a Refresh before then moves the radio button back.
  if (standard == TNES::TStandard::Custom) {
    // The fields open for editing; the timing changes only when applied.
    TUpdateGuard guard(Updating);
    for (QLineEdit* field : Timing) field->setEnabled(true);
    ApplyButton->setEnabled(true);
    return;
  }
  Console->SetStandard(standard);
  Refresh();
}

// A custom timing keeps the line count and frame rate of the standard it
// was made from; a timing the console cannot run is refused.
void TNESSettingsForm::ApplyCustomTiming() {
  if (!Console) return;
  // Starting from the console's timing keeps any members of TTiming that the four fields do not
  // cover.
  TNES::TTiming timing = Console->Timing();
  bool valid = true;
  for (int f = 0; f < TimingFields; ++f) {
    // Parsing as 64-bit lets out-of-range text be caught: 3000000000 is rejected instead of
    // wrapping.
    auto value = ParseInt64(Timing[size_t(f)]->text().trimmed().toStdString());
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
      valid = false;
    else
      TimingValue(timing, f) = static_cast<int32_t>(*value);
  }
  // Either failure shows the error, and Refresh puts the console's current timing back into the
  // fields.
  if (!valid || !TNES::IsValidTiming(timing)) {
    ReportError(Translate("SNESErrorTiming"));
    Refresh();
    return;
  }
  Console->SetTiming(timing);
  Refresh();
}

void TNESSettingsForm::AutoRepeatDelayEdited() {
  if (!Console || Updating) return;
  auto value = ParseInt64(Delay->text().trimmed().toStdString());
  // Only 0..1000 is accepted; anything else is dropped, and Refresh shows the stored delay again.
  if (value && *value >= 0 && *value <= 1000) Console->AutoRepeatDelay = static_cast<int32_t>(*value);
  Refresh();
}

void TNESSettingsForm::KeyEdited(int pad, int k) {
  if (!Console || Updating) return;
  TNES::TJoypadKeys& keys = pad == 0 ? Console->JoypadKeys1 : Console->JoypadKeys2;
  auto key = VirtualKeyFromName(Keys[size_t(pad)][size_t(k)]->text().trimmed().toStdString());
  // Only key codes 1..255 are bound; an unknown name or a code outside that range keeps the old
  // key, and Refresh puts its name back.
  if (key && *key > 0 && *key < 256) keys[size_t(k)] = *key;
  Refresh();
}
