/*
 * Shows one check box per bit of a type set, ticked from the bits it is given, and TypeSet
 * rebuilds the bitmask from the boxes.
 */
#include "host_tools/crack_type_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "host_tools/tool_form.h"

// Names are indexed by bit number, so the order here must match the bits of the type set.
const char* const TCrackTypeDialog::TypeNames[TypeCount] = {
    "SCrackTypeByte",         "SCrackTypeWord",        "SCrackTypeLongWord", "SCrackTypeShortInteger",
    "SCrackTypeSmallInteger", "SCrackTypeLongInteger", "SCrackTypeBCD",      "SCrackTypeCompactBCD"};

TCrackTypeDialog::TCrackTypeDialog(QWidget* parent, uint8_t type_set) : QDialog(parent) {
  setObjectName("TCrackTypeDialog");
  setWindowTitle(TToolForm::Tr("SCrackTypeCaption"));
  auto* layout = new QVBoxLayout(this);
  for (int bit = 0; bit < TypeCount; ++bit) {
    Boxes[bit] = new QCheckBox(TToolForm::Tr(TypeNames[bit]));
    Boxes[bit]->setObjectName(QStringLiteral("Type%1").arg(bit));
    // Bit n of type_set ticks box n, so a set of 0x05 ticks boxes 0 and 2.
    Boxes[bit]->setChecked((type_set >> bit) & 1);
    layout->addWidget(Boxes[bit]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

uint8_t TCrackTypeDialog::TypeSet() const {
  uint8_t set = 0;
  for (int bit = 0; bit < TypeCount; ++bit)
    if (Boxes[bit]->isChecked()) set = static_cast<uint8_t>(set | 1 << bit);
  return set;
}
