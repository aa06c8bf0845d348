/*
 * Builds the search or sieve dialog from the cracker's current settings and writes the accepted
 * choices back through Store. The mode list decides which rows are visible: every mode except
 * unknown value asks for a value, and only unknown value shows the comparison, which is enabled
 * only for a sieve. The type list offers three preset type sets and a custom one. Choosing the
 * custom entry opens TCrackTypeDialog, and TypeSet returns either the preset's bits or the custom
 * set. accept refuses to close while the value field holds no integer.
 */
#include "host_tools/crack_search_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "framework/languages.h"
#include "framework/text_util.h"
#include "host_tools/crack_type_dialog.h"
#include "host_tools/tool_form.h"
#include "host_tools/tool_host.h"

namespace {
const char* const ModeNames[] = {"SCrackExactValue", "SCrackSequenceOfValues", "SCrackRangeOfValues",
                                 "SCrackUnknownValue"};
const char* const TypeChoiceNames[] = {"SCrackCustom", "SCrackUnsignedInteger", "SCrackSignedInteger", "SCrackAll"};
const char* const CompareNames[] = {"SCrackChanged", "SCrackUnchanged", "SCrackIncreased", "SCrackDecreased"};
const uint8_t PresetSets[] = {0, CrackUnsignedTypes, CrackSignedTypes, CrackAllTypes};

QComboBox* List(const char* name, const char* const* items, int count, int current) {
  auto* list = new QComboBox;
  list->setObjectName(name);
  for (int i = 0; i < count; ++i) list->addItem(TToolForm::Tr(items[i]));
  list->setCurrentIndex(current);
  return list;
}
}  // namespace

TCrackSearchDialog::TCrackSearchDialog(QWidget* parent, const TMemoryCracker& cracker, bool for_sieve)
    : QDialog(parent), CustomSet(cracker.TypeSet), OldValue(cracker.SearchValue) {
  setObjectName("TCrackSearchDialog");
  setWindowTitle(TToolForm::Tr(for_sieve ? "SCrackSieveCaption" : "SCrackSearchCaption"));
  auto* layout = new QGridLayout(this);
  // A stored mode above 3 is shown as the last entry; the comparison list below is limited the
  // same way.
  ModeList = List("Mode", ModeNames, 4, std::min<int>(cracker.SearchMode, 3));
  ValueLabel = new QLabel(TToolForm::Tr("SCrackValue"));
  ValueEdit = new QLineEdit(QString::number(cracker.SearchValue));
  ValueEdit->setObjectName("Value");
  int preset = CustomTypes;
  // Starts from custom and takes the last preset whose bits equal the current set. A set that
  // matches no preset stays on custom.
  for (int i = UnsignedTypes; i <= AllTypes; ++i)
    if (cracker.TypeSet == PresetSets[i]) preset = i;
  TypeLabel = new QLabel(TToolForm::Tr("SCrackTypes"));
  TypeList = List("Types", TypeChoiceNames, 4, preset);
  CompareLabel = new QLabel(TToolForm::Tr("SCrackCompare"));
  CompareList = List("Compare", CompareNames, 4, std::min<int>(cracker.CompareMode, 3));
  CompareList->setEnabled(for_sieve);
  auto* modeLabel = new QLabel(TToolForm::Tr("SCrackMode"));
  layout->addWidget(modeLabel, 0, 0);
  layout->addWidget(ModeList, 0, 1);
  layout->addWidget(ValueLabel, 1, 0);
  layout->addWidget(ValueEdit, 1, 1);
  layout->addWidget(TypeLabel, 2, 0);
  layout->addWidget(TypeList, 2, 1);
  layout->addWidget(CompareLabel, 3, 0);
  layout->addWidget(CompareList, 3, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &TCrackSearchDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons, 4, 0, 1, 2);
  connect(ModeList, &QComboBox::currentIndexChanged, this, [this] { ShowControls(); });
  // activated fires on every user choice, including re-choosing custom, so the type dialog opens
  // each time custom is picked.
  connect(TypeList, &QComboBox::activated, this, [this](int index) {
    if (index == CustomTypes) ChooseCustomTypes();
  });
  ShowControls();
}

void TCrackSearchDialog::ShowControls() {
  ValueLabel->setVisible(NeedsValue());
  ValueEdit->setVisible(NeedsValue());
  bool unknown = ModeList->currentIndex() == TMemoryCracker::UnknownValue;
  CompareLabel->setVisible(unknown);
  CompareList->setVisible(unknown);
}

bool TCrackSearchDialog::NeedsValue() const { return ModeList->currentIndex() != TMemoryCracker::UnknownValue; }

void TCrackSearchDialog::ChooseCustomTypes() {
  TCrackTypeDialog dialog(this, CustomSet);
  if (dialog.exec() == QDialog::Accepted) CustomSet = dialog.TypeSet();
  // The list stays on custom even when the type dialog is cancelled; CustomSet then keeps its
  // previous bits.
  TypeList->setCurrentIndex(CustomTypes);
}

uint8_t TCrackSearchDialog::TypeSet() const {
  int choice = TypeList->currentIndex();
  // Indices 1 to 3 take the preset bits. Custom, or an index of -1, returns CustomSet.
  return choice > CustomTypes && choice <= AllTypes ? PresetSets[choice] : CustomSet;
}

std::optional<int64_t> TCrackSearchDialog::Value() const {
  // Without a value field, the cracker's earlier search value is kept.
  if (!NeedsValue()) return OldValue;
  return ParseInt64(Trim(ValueEdit->text().toStdString()));
}

void TCrackSearchDialog::accept() {
  if (!Value()) {
    ToolHost().ShowError(this, Translate("SCrackValueIsNotAnInteger"));
    ValueEdit->setFocus();
    return;
  }
  QDialog::accept();
}

void TCrackSearchDialog::Store(TMemoryCracker& cracker) const {
  cracker.SearchMode = static_cast<TMemoryCracker::TSearchMode>(ModeList->currentIndex());
  cracker.TypeSet = TypeSet();
  if (std::optional<int64_t> value = Value()) cracker.SearchValue = *value;
  // The comparison is written even for a search, where the list is disabled and keeps the entry it
  // showed.
  cracker.CompareMode = static_cast<TMemoryCracker::TCompareMode>(CompareList->currentIndex());
}
