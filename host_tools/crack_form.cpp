/*
 * Drives a TMemoryCracker from a window. The user picks one of the machine's memory blocks,
 * searches it for a value or sieves the earlier candidates, and copies candidates into a watch
 * list whose description, address and value can be edited in place. Connect collects every TMemory
 * device into Blocks in the same order as the combo box, so the combo index selects the block.
 * Candidates and watches live in Engine: FillCandidates and FillWatches rebuild the tables from
 * it, and Refresh enables the buttons by what Engine holds. While freezing is on, a timer calls
 * Engine.Freeze on the selected block at the saved interval.
 */
#include "host_tools/crack_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "chips/memory/memory.h"
#include "computer/computer.h"
#include "framework/file_formats.h"
#include "framework/languages.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"
#include "host_tools/crack_search_dialog.h"
#include "host_tools/crack_type_dialog.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"

namespace {
// Column order of the watch table; FillWatches, ShowWatch and WatchEdited all address cells by
// these numbers.
enum TWatchColumn { DescriptionColumn = 0, AddressColumn = 1, ValueColumn = 2, TypeColumn = 3 };

std::string WatchListFilter() { return FilterText({"SCrackWatchListFilter", "(*.crk)|*.crk"}); }

// Eight lower-case hex digits with leading zeros, so 0xa000 shows as 0000a000, a form that
// ParseAddress reads back.
QString AddressText(uint32_t address) { return QString::asprintf("%.8x", address); }

// A type number of 8 or more, past the table of names, shows as a question mark rather than
// indexing beyond the table.
QString TypeText(uint8_t type) {
  return type < TCrackTypeDialog::TypeCount ? TToolForm::Tr(TCrackTypeDialog::TypeNames[type]) : QStringLiteral("?");
}

// Every cell is enabled and selectable. Only editable cells can be changed by the user, and in the
// watch table such a change reaches WatchEdited.
QTableWidgetItem* Cell(const QString& text, bool editable) {
  auto* item = new QTableWidgetItem(text);
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

// Selection is by whole rows, row numbers are hidden, and the last column stretches to the table
// width.
QTableWidget* Table(const char* name, int columns, QAbstractItemView::SelectionMode selection) {
  auto* table = new QTableWidget(0, columns);
  table->setObjectName(name);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(selection);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// An address typed in hexadecimal as the list shows it ("0000a000", "a000h"
// or "0xa000"); anything else is no address.
std::optional<uint32_t> ParseAddress(std::string text) {
  // The text is trimmed, then one trailing h or H and a leading 0x are removed, so " a000h "
  // becomes a000.
  text = Trim(text);
  if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.pop_back();
  if (StartsWithText(text, "0x")) text = text.substr(2);
  // At most eight digits are taken, so the result always fits in 32 bits. Text that is empty after
  // stripping, such as "h" alone, is refused.
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    // Each digit shifts the total one nibble to the left: "a0" gives 0xa and then 0xa0, which is
    // 160.
    value = value << 4 | uint32_t(digit);
  }
  return value;
}
}  // namespace

TCrackForm::TCrackForm() : TToolForm("TCrackForm", "SCrackFormCaption", "SCrackItem") {
  auto* layout = new QVBoxLayout(this);
  auto* blocks = new QHBoxLayout;
  BlockLabel = new QLabel;
  BlockList = new QComboBox;
  BlockList->setObjectName("Blocks");
  blocks->addWidget(BlockLabel);
  blocks->addWidget(BlockList, 1);
  layout->addLayout(blocks);

  auto* search = new QHBoxLayout;
  // Button connects each click to the member function named here.
  SearchButton = Button("Search", &TCrackForm::Search);
  SieveButton = Button("Sieve", &TCrackForm::Sieve);
  AddButton = Button("Add", &TCrackForm::AddSelected);
  AddAllButton = Button("AddAll", &TCrackForm::AddAll);
  CandidateCount = new QLabel;
  CandidateCount->setObjectName("CandidateCount");
  for (QPushButton* b : {SearchButton, SieveButton, AddButton, AddAllButton}) search->addWidget(b);
  search->addStretch();
  search->addWidget(CandidateCount);
  layout->addLayout(search);
  Candidates = Table("Candidates", 3, QAbstractItemView::ExtendedSelection);
  // Candidates are read-only; only the watch table below allows editing.
  Candidates->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(Candidates, 1);

  auto* watch = new QHBoxLayout;
  FreezeButton = new QPushButton;
  FreezeButton->setObjectName("Freeze");
  FreezeButton->setCheckable(true);
  connect(FreezeButton, &QPushButton::toggled, this, [this](bool on) {
    // SetFreezing re-checks this button while Updating is set, so its own change does not come
    // back in here.
    if (!Updating) SetFreezing(on);
  });
  LoadButton = Button("Load", &TCrackForm::LoadWatchList);
  SaveButton = Button("Save", &TCrackForm::SaveWatchList);
  ClearButton = Button("Clear", &TCrackForm::ClearWatchList);
  for (QPushButton* b : {FreezeButton, LoadButton, SaveButton, ClearButton}) watch->addWidget(b);
  watch->addStretch();
  layout->addLayout(watch);
  Watches = Table("Watches", 4, QAbstractItemView::SingleSelection);
  Watches->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  connect(Watches, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { WatchEdited(item); });
  layout->addWidget(Watches, 1);

  FreezeTimer = new QTimer(this);
  FreezeTimer->setObjectName("FreezeTimer");
  // Twenty milliseconds applies until LoadOwnSettings supplies the saved interval.
  FreezeTimer->setInterval(DefaultFreezeInterval);
  connect(FreezeTimer, &QTimer::timeout, this, [this] { FreezeTick(); });
  SetMenuPlacement(2);  // Additions
  Retranslate();
  FillCandidates();
  FillWatches();
}

TCrackForm::~TCrackForm() = default;

QPushButton* TCrackForm::Button(const char* name, void (TCrackForm::*action)()) {
  auto* button = new QPushButton;
  button->setObjectName(name);
  // The member pointer is captured by value and called on this window at each click.
  connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
  return button;
}

void TCrackForm::Retranslate() {
  BlockLabel->setText(Tr("SCrackMemoryBlock"));
  SearchButton->setText(Tr("SCrackSearch"));
  SieveButton->setText(Tr("SCrackSieve"));
  AddButton->setText(Tr("SCrackAdd"));
  AddAllButton->setText(Tr("SCrackAddAll"));
  FreezeButton->setText(Tr("SCrackFreeze"));
  LoadButton->setText(Tr("SCrackLoad"));
  SaveButton->setText(Tr("SCrackSave"));
  ClearButton->setText(Tr("SCrackClear"));
  Candidates->setHorizontalHeaderLabels({Tr("SCrackAddress"), Tr("SCrackValue"), Tr("SCrackType")});
  Watches->setHorizontalHeaderLabels(
      {Tr("SCrackDescription"), Tr("SCrackAddress"), Tr("SCrackValue"), Tr("SCrackType")});
  // The tables are refilled so that type names and the count label appear in the new language.
  FillCandidates();
  FillWatches();
}

void TCrackForm::SaveOwnSettings(TQrWriter& writer) { writer.WriteInteger("FreezeInterval", FreezeTimer->interval()); }

void TCrackForm::LoadOwnSettings(TQrReader& reader) {
  // A stored interval is clamped to 1..10000 ms, so 0 becomes 1 and 60000 becomes 10000. A missing
  // entry falls back to DefaultFreezeInterval.
  FreezeTimer->setInterval(std::clamp(reader.ReadInteger("FreezeInterval", DefaultFreezeInterval), 1, 10000));
}

void TCrackForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Blocks and the combo entries are rebuilt together and in the same order, because SelectedBlock
  // relies on their indices matching.
  Blocks.clear();
  BlockList->clear();
  for (int i = 0; i < machine.DeviceCount(); ++i)
    if (auto* memory = dynamic_cast<TMemory*>(machine.Device(i))) {
      Blocks.push_back(memory);
      BlockList->addItem(QString::fromStdString(memory->Name()));
    }
  // The first block is selected, or no entry (-1) on a machine with no memory device.
  BlockList->setCurrentIndex(Blocks.empty() ? -1 : 0);
  Refresh();
}

void TCrackForm::Disconnect() {
  // Freezing stops before the blocks are dropped, so no timer tick runs while the block list is
  // being torn down.
  SetFreezing(false);
  Blocks.clear();
  BlockList->clear();
  TToolForm::Disconnect();
}

TMemory* TCrackForm::SelectedBlock() const {
  int index = BlockList->currentIndex();
  // A combo index of -1, or one past the end of Blocks, gives null, and the callers in this file
  // check for it.
  return index >= 0 && index < int(Blocks.size()) ? Blocks[size_t(index)] : nullptr;
}

void TCrackForm::Refresh() {
  bool block = SelectedBlock() != nullptr;
  SearchButton->setEnabled(block);
  // Sieving needs both a block and earlier candidates. Adding needs only candidates, because they
  // are already held in Engine.
  SieveButton->setEnabled(block && Engine.CandidateCount() > 0);
  AddButton->setEnabled(Engine.CandidateCount() > 0);
  AddAllButton->setEnabled(Engine.CandidateCount() > 0);
  FreezeButton->setEnabled(block);
  SaveButton->setEnabled(Engine.WatchCount() > 0);
  ClearButton->setEnabled(Engine.WatchCount() > 0);
}

void TCrackForm::RunDialog(bool for_sieve) {
  TMemory* block = SelectedBlock();
  if (!block) return;
  // The dialog starts from Engine's current search settings and writes them back only through
  // Store.
  TCrackSearchDialog dialog(this, Engine, for_sieve);
  if (dialog.exec() != QDialog::Accepted) return;
  // The block may have gone while the dialog was open.
  block = SelectedBlock();
  if (!block) return;
  // Settings are stored only when the dialog was accepted and a block is still selected.
  dialog.Store(Engine);
  try {
    if (for_sieve)
      Engine.Sieve(*block);
    else
      Engine.Search(*block);
  } catch (const std::bad_alloc&) {
    // An unknown value over a block of megabytes makes many millions of candidates.
    Engine.Search(TCrackBlock{});
    // When memory runs out, the candidates are replaced by a search of a default TCrackBlock
    // before the error is shown.
    ReportError(Translate("SCrackTooManyCandidates"));
  }
  FillCandidates();
  Refresh();
}

void TCrackForm::Search() { RunDialog(false); }
void TCrackForm::Sieve() { RunDialog(true); }

void TCrackForm::FillCandidates() {
  TUpdateGuard guard(Updating);
  // At most MaxCandidateRows rows are built: 250000 candidates fill 1000 rows, while the label
  // below still reports 250000.
  int rows = std::min(Engine.CandidateCount(), MaxCandidateRows);
  Candidates->clearContents();
  Candidates->setRowCount(rows);
  for (int row = 0; row < rows; ++row) {
    const TMemoryCracker::TCandidate& c = Engine.Candidate(row);
    Candidates->setItem(row, 0, Cell(AddressText(c.Address), false));
    Candidates->setItem(row, 1, Cell(QString::number(CrackExtend(c.Value, c.Type)), false));
    Candidates->setItem(row, 2, Cell(TypeText(c.Type), false));
  }
  CandidateCount->setText(Tr("SCrackCandidateCount") + " " + QString::number(Engine.CandidateCount()));
}

void TCrackForm::FillWatches() {
  // Updating stays set while cells are replaced, so the itemChanged signals raised by setItem do
  // not reach WatchEdited.
  TUpdateGuard guard(Updating);
  Watches->clearContents();
  Watches->setRowCount(Engine.WatchCount());
  for (int row = 0; row < Engine.WatchCount(); ++row) {
    const TMemoryCracker::TWatch& w = Engine.Watch(row);
    QTableWidgetItem* description = Cell(QString::fromStdString(w.Description), true);
    // The description cell also carries the Frozen check box, so toggling it reaches WatchEdited
    // as a change to this column.
    description->setFlags(description->flags() | Qt::ItemIsUserCheckable);
    description->setCheckState(w.Frozen ? Qt::Checked : Qt::Unchecked);
    Watches->setItem(row, DescriptionColumn, description);
    Watches->setItem(row, AddressColumn, Cell(AddressText(w.Address), true));
    Watches->setItem(row, ValueColumn, Cell(QString::number(CrackExtend(w.Value, w.ValueType)), true));
    Watches->setItem(row, TypeColumn, Cell(TypeText(w.ValueType), false));
  }
}

void TCrackForm::WatchEdited(QTableWidgetItem* item) {
  // Ignores changes the form makes itself and rows past the engine's watch count.
  if (Updating || item->row() >= Engine.WatchCount()) return;
  TMemoryCracker::TWatch& watch = Engine.Watch(item->row());
  std::string text = item->text().toStdString();
  switch (item->column()) {
    case DescriptionColumn:
      watch.Description = text;
      // Both the text and the check state are read, since either kind of change arrives through
      // this column.
      watch.Frozen = item->checkState() == Qt::Checked;
      break;
    case AddressColumn:
      // Text that ParseAddress refuses leaves the address as it was.
      if (std::optional<uint32_t> address = ParseAddress(text)) watch.Address = *address;
      break;
    case ValueColumn:
      // Parsing and storing the value text is left to the engine.
      Engine.SetWatchValueText(item->row(), text);
      break;
    default:
      break;
  }
  // Shows what was kept: the masked value, or the old one for text refused.
  ShowWatch(item->row());
}

void TCrackForm::ShowWatch(int row) {
  // Only this row's cells are rewritten, with Updating set, so these setText calls do not re-enter
  // WatchEdited.
  TUpdateGuard guard(Updating);
  const TMemoryCracker::TWatch& w = Engine.Watch(row);
  Watches->item(row, DescriptionColumn)->setText(QString::fromStdString(w.Description));
  Watches->item(row, DescriptionColumn)->setCheckState(w.Frozen ? Qt::Checked : Qt::Unchecked);
  Watches->item(row, AddressColumn)->setText(AddressText(w.Address));
  Watches->item(row, ValueColumn)->setText(QString::number(CrackExtend(w.Value, w.ValueType)));
}

void TCrackForm::AddSelected() {
  std::vector<int> rows;
  // selectedRows lists each selected row once. Sorting adds them in table order, so rows 7, 2 and
  // 5 are added as 2, 5 and 7.
  for (const QModelIndex& index : Candidates->selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  // Each row is passed as a one-row range. Table rows match Engine's candidate indices because
  // FillCandidates fills them in order from index 0.
  for (int row : rows) Engine.AddCandidates(row, row);
  FillWatches();
  Refresh();
}

void TCrackForm::AddAll() {
  Engine.AddAllCandidates();
  FillWatches();
  Refresh();
}

void TCrackForm::SetFreezing(bool on) {
  // The timer starts only when a block is selected; in every other case it stops.
  if (on && SelectedBlock())
    FreezeTimer->start();
  else
    FreezeTimer->stop();
  TUpdateGuard guard(Updating);
  // The button shows whether the timer really runs, so a request to start with no block unchecks
  // the button again.
  FreezeButton->setChecked(FreezeTimer->isActive());
}

bool TCrackForm::Freezing() const { return FreezeTimer->isActive(); }
int TCrackForm::FreezeInterval() const { return FreezeTimer->interval(); }

void TCrackForm::FreezeTick() {
  // Each tick freezes on whichever block is selected at that moment, so choosing another block
  // redirects the freezing.
  if (TMemory* block = SelectedBlock()) Engine.Freeze(*block);
}

void TCrackForm::LoadWatchList() {
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().OpenFile(this, Translate("SCrackLoad"), WatchListFilter(), type);
  if (!name) return;
  try {
    // A failed load is reported, and the table is then redrawn from whatever Engine holds.
    Engine.LoadWatchList(*name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  FillWatches();
  Refresh();
}

void TCrackForm::SaveWatchList() {
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().SaveFile(this, Translate("SCrackSave"), WatchListFilter(), type);
  if (!name) return;
  try {
    // A failed save is reported; the watch list in Engine is left as it is.
    Engine.SaveWatchList(*name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
}

void TCrackForm::ClearWatchList() {
  // The tables and buttons are refilled because Save and Clear are enabled only while watches
  // exist.
  Engine.ClearWatchList();
  FillWatches();
  Refresh();
}
