#pragma once
// The memory search's own choice of value types: one box per bit of the
// type set, the two BCD types included (selectable, never searched).
#include <QDialog>
#include <cstdint>

class QCheckBox;

class TCrackTypeDialog : public QDialog {
  Q_OBJECT

 public:
  TCrackTypeDialog(QWidget* parent, uint8_t type_set);
  uint8_t TypeSet() const;

  static constexpr int TypeCount = 8;
  // Language identifiers of the types by bit number.
  static const char* const TypeNames[TypeCount];

 private:
  QCheckBox* Boxes[TypeCount];
};
