/*
 * Builds a window of four console switches and a grid of key choices, one combo box per controller
 * control and hand. Switch toggles write straight to the connected TColecoVision unless Refresh is
 * setting them. Each combo item carries a host key code as its data. A choice writes that code
 * into Console->Hands, and Refresh selects the item whose data matches the stored code. The
 * defaults button replaces both hands' key sets and refreshes. With no console connected every
 * handler and Refresh do nothing.
 */
#include "host_tools/coleco/coleco_vision_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "chips/sound/sn76489.h"
#include "framework/virtual_keys.h"

namespace {

// Language identifiers of the controls; the digits name themselves.
const char* const ControlTexts[TColecoVision::ControlCount] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "SColecoKeyNumber", "SColecoKeyAsterisk",
    "SColecoKeyLeftFire", "SColecoKeyRightFire", "SColecoKeyLeft", "SColecoKeyRight", "SColecoKeyUp",
    "SColecoKeyDown"};

std::string KeyName(uint16_t key) {
  // Numeric pad keys get their own names, so Numpad0 + 3 shows as "Num3"; every other key takes
  // its name from VirtualKeyName.
  if (key >= vk::Numpad0 && key <= vk::Numpad0 + 9) return "Num" + std::to_string(key - vk::Numpad0);
  return VirtualKeyName(key);
}

// The host keys offered: those with a name, in code order.
const std::vector<uint16_t>& OfferedKeys() {
  // Built once, on the first call, and shared by every combo box. Codes run from 1 to 255, so key
  // 0 is never offered, and names starting with '$' are left out.
  static const std::vector<uint16_t> keys = [] {
    std::vector<uint16_t> list;
    for (uint16_t key = 1; key < 256; ++key)
      if (KeyName(key)[0] != '$') list.push_back(key);
    return list;
  }();
  return keys;
}

}  // namespace

TColecoVisionForm::TColecoVisionForm()
    : TToolForm("TColecoVisionForm", "SColecoVisionFormCaption", "SColecoVisionItem") {
  auto* layout = new QVBoxLayout(this);
  WritingCart = new QCheckBox;
  WritingCart->setObjectName("WritingCartEnabled");
  connect(WritingCart, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Console) Console->WritingCartEnabled = on;
  });
  WritingROM = new QCheckBox;
  WritingROM->setObjectName("WritingROMEnabled");
  connect(WritingROM, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Console) Console->WritingROMEnabled = on;
  });
  Sixty = new QCheckBox;
  Sixty->setObjectName("NMI60Hertz");
  connect(Sixty, &QCheckBox::toggled, this, [this](bool on) {
    if (!Updating && Console) Console->SetNMI60Hertz(on);
  });
  SoundEnabled = new QCheckBox;
  SoundEnabled->setObjectName("SoundEnabled");
  connect(SoundEnabled, &QCheckBox::toggled, this, [this](bool on) {
    // Writes the sound chip's own switch, the same flag the AY-style sound windows toggle.
    if (!Updating && Console) Console->SoundChip()->SoundEnabled = on;
  });
  for (QCheckBox* box : {WritingCart, WritingROM, Sixty, SoundEnabled}) layout->addWidget(box);

  KeysGroup = new QGroupBox;
  auto* grid = new QGridLayout(KeysGroup);
  for (int hand = 0; hand < 2; ++hand) {
    HandLabels[size_t(hand)] = new QLabel;
    grid->addWidget(HandLabels[size_t(hand)], 0, hand + 1);
  }
  for (int control = 0; control < TColecoVision::ControlCount; ++control) {
    ControlLabels[size_t(control)] = new QLabel;
    grid->addWidget(ControlLabels[size_t(control)], control + 1, 0);
    for (int hand = 0; hand < 2; ++hand) {
      auto* box = new QComboBox;
      box->setObjectName(QString("Hand%1%2").arg(hand).arg(TColecoVision::ControlKeyNames[control]));
      // The key code is stored as item data so that choices and Refresh match on code, not on the
      // shown name.
      for (uint16_t key : OfferedKeys()) box->addItem(QString::fromStdString(KeyName(key)), int(key));
      // hand and control are copied into the handler, so each box writes only its own slot.
      connect(box, &QComboBox::activated, this, [this, hand, control](int index) { KeyChosen(hand, control, index); });
      KeyBoxes[size_t(hand)][size_t(control)] = box;
      grid->addWidget(box, control + 1, hand + 1);
    }
  }
  DefaultsButton = new QPushButton;
  DefaultsButton->setObjectName("DefaultKeys");
  connect(DefaultsButton, &QPushButton::clicked, this, [this] {
    if (!Console) return;
    // Both hands go back to the console's defaults at once; Refresh then moves every box to match.
    Console->Hands = {TColecoVision::PrimaryHandDefaults, TColecoVision::SecondaryHandDefaults};
    Refresh();
  });
  // The button spans the label column and both hand columns under the last control row.
  grid->addWidget(DefaultsButton, TColecoVision::ControlCount + 1, 0, 1, 3);
  layout->addWidget(KeysGroup);
  layout->addStretch();
  Retranslate();
}

void TColecoVisionForm::Retranslate() {
  WritingCart->setText(Tr("SColecoWritingCart"));
  WritingROM->setText(Tr("SColecoWritingROM"));
  Sixty->setText(Tr("SColecoNMI60Hertz"));
  SoundEnabled->setText(Tr("SSoundEnabled"));
  KeysGroup->setTitle(Tr("SColecoControllerKeys"));
  HandLabels[0]->setText(Tr("SColecoController1"));
  HandLabels[1]->setText(Tr("SColecoController2"));
  for (int control = 0; control < TColecoVision::ControlCount; ++control)
    ControlLabels[size_t(control)]->setText(Tr(ControlTexts[control]));
  DefaultsButton->setText(Tr("SColecoDefaultKeys"));
}

void TColecoVisionForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  Console = dynamic_cast<TColecoVision*>(&machine);
  Refresh();
}

void TColecoVisionForm::Disconnect() {
  Console = nullptr;
  TToolForm::Disconnect();
}

void TColecoVisionForm::KeyChosen(int hand, int control, int index) {
  // The Updating check keeps the grid from writing back while Refresh sets it.
  if (!Console || Updating) return;
  QComboBox* box = KeyBoxes[size_t(hand)][size_t(control)];
  // The code comes from the item's data, so entries that Refresh appended work like the offered
  // ones.
  Console->Hands[size_t(hand)][size_t(control)] = static_cast<uint16_t>(box->itemData(index).toInt());
}

void TColecoVisionForm::Refresh() {
  if (!Console) return;
  TUpdateGuard guard(Updating);
  WritingCart->setChecked(Console->WritingCartEnabled);
  WritingROM->setChecked(Console->WritingROMEnabled);
  Sixty->setChecked(Console->NMI60Hertz());
  SoundEnabled->setChecked(Console->SoundChip()->SoundEnabled);
  for (size_t hand = 0; hand < 2; ++hand)
    for (size_t control = 0; control < TColecoVision::ControlCount; ++control) {
      QComboBox* box = KeyBoxes[hand][control];
      const int key = Console->Hands[hand][control];
      // An appended entry stays in the box, so later refreshes find it with no further additions.
      int index = box->findData(key);
      if (index < 0) {  // a key without a name, set in the settings file
        box->addItem(QString::fromStdString(KeyName(uint16_t(key))), key);
        index = box->count() - 1;
      }
      box->setCurrentIndex(index);
    }
}
