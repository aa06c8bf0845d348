#pragma once
// The questions of a memory search or sieve: how to search (a value, or an
// unknown value compared with its last reading), the value, and the types.
#include <QDialog>
#include <cstdint>
#include <optional>

#include "chips/memory/memory_cracker.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TCrackSearchDialog : public QDialog {
  Q_OBJECT

 public:
  // for_sieve: the comparison applies to a sieve only; a search has no
  // earlier readings to compare with.
  TCrackSearchDialog(QWidget* parent, const TMemoryCracker& cracker, bool for_sieve);

  // Writes the choices into the cracker.
  void Store(TMemoryCracker& cracker) const;
  // Asks for the custom types (the first entry of the type list).
  void ChooseCustomTypes();
  uint8_t TypeSet() const;

  // A value that is no integer keeps the dialog open.
  void accept() override;

  enum TTypeChoice { CustomTypes = 0, UnsignedTypes = 1, SignedTypes = 2, AllTypes = 3 };

 private:
  void ShowControls();
  bool NeedsValue() const;
  std::optional<int64_t> Value() const;
  QComboBox* ModeList;
  QLabel* ValueLabel;
  QLineEdit* ValueEdit;
  QLabel* TypeLabel;
  QComboBox* TypeList;
  QLabel* CompareLabel;
  QComboBox* CompareList;
  uint8_t CustomSet;
  int64_t OldValue;
};
