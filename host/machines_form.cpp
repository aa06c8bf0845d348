/*
 * Builds the machine selection window and its similar-machines variant over the emulator's
 * catalogue, and shows the information text of the current machine. In the selection window,
 * choosing a node of the filter tree calls SelectFilter, which rebuilds the machine list through
 * Fill only when the filter text changes; the similar window fills once from ListSimilarMachines.
 * Fill and accept both go through MissingFirmware, which caches the emulator's answer per
 * catalogue index for the life of the window, so a machine with missing firmware is listed but
 * cannot be chosen. Execute returns the catalogue index stored in the current row, or -1.
 */
#include "host/machines_form.h"

#include <QCheckBox>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/markup.h"
#include "host/dialogs.h"
#include "host/machine_lists.h"
#include "host/message_form.h"

namespace {
// Each row of the machine list keeps its catalogue index under this role; each node of the filter
// tree keeps its raw filter text under FilterRole.
constexpr int IndexRole = Qt::UserRole;
constexpr int FilterRole = Qt::UserRole + 1;

// A markup colour (red in the low byte) as a QColor; invalid for none.
QColor ToQColor(uint32_t colour) {
  // Values above 0xFFFFFF do not fit in three bytes and give an invalid colour, as ColorNone does;
  // 0x0000FF gives red 255, green 0, blue 0.
  if (colour == ColorNone || colour > 0xFFFFFF) return {};
  return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

// The cell shows the looked-up text without markup; the foreground colour changes only when the
// markup names a valid colour, otherwise the default stays.
void SetMarkedText(QTreeWidgetItem* item, int column, const std::string& raw) {
  std::string looked_up = Translate(raw);
  item->setText(column, QString::fromStdString(StripMarkup(looked_up)));
  if (HasMarkup(looked_up)) {
    QColor colour = ToQColor(MarkupColor(looked_up));
    if (colour.isValid()) item->setForeground(column, colour);
  }
}
}  // namespace

TMachinesForm::TMachinesForm(QWidget* parent, TEmulator& emulator, bool similar)
    : QDialog(parent), Emulator(emulator), Similar(similar) {
  setWindowTitle(Tr(similar ? "SSimilarMachinesFormCaption" : "SMachinesFormCaption"));
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(this);
  if (!similar) {
    Filters = new QTreeWidget(splitter);
    Filters->setHeaderHidden(true);
    for (const TFilterNode& root : BuildMachineFilterTree(emulator.Catalogue)) AddNodes(nullptr, root);
    // Only the first root opens, down to every level; the other roots stay collapsed.
    if (Filters->topLevelItemCount() > 0) Filters->expandRecursively(Filters->model()->index(0, 0));
    connect(Filters, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      if (item) SelectFilter(item->data(0, FilterRole).toString().toStdString());
    });
  }
  Machines = new QTreeWidget(splitter);
  Machines->setRootIsDecorated(false);
  // Sorting stays off so the rows keep the order that the list functions and the firmware
  // partition in Fill give them.
  Machines->setSortingEnabled(false);
  if (similar)
    Machines->setHeaderLabels({Tr("SModel"), Tr("SNote")});
  else
    Machines->setHeaderLabels({Tr("SModel"), Tr("SType"), Tr("SNote"), Tr("SPhotographer")});
  // A double-click goes through the overridden accept, so the firmware check applies to it as it
  // does to the OK button.
  connect(Machines, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  splitter->setStretchFactor(1, 3);
  layout->addWidget(splitter);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(Tr("SOkayButton"), QDialogButtonBox::AcceptRole);
  buttons->addButton(Tr("SButtonCancel"), QDialogButtonBox::RejectRole);
  // The lambda calls the overridden accept, so the firmware check runs; reject needs no check and
  // is connected directly.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The first SelectFilter with an empty filter differs from the initial CurrentFilter, so it
  // fills the list with every entry.
  if (similar)
    Fill();
  else
    SelectFilter("");
  resize(similar ? 480 : 760, 420);
}

void TMachinesForm::AddNodes(QTreeWidgetItem* parent, const TFilterNode& node) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Filters);
  item->setText(0, QString::fromStdString(node.Caption));
  item->setData(0, FilterRole, QString::fromStdString(node.Filter));
  for (const TFilterNode& child : node.Children) AddNodes(item, child);
}

void TMachinesForm::SelectFilter(const std::string& filter) {
  // Choosing the node already shown keeps the list, its selection and its scroll place; the first
  // call always fills because CurrentFilter starts with a value no filter has.
  if (filter == CurrentFilter) return;
  CurrentFilter = filter;
  Fill();
}

void TMachinesForm::Fill() {
  Machines->clear();
  auto exists = DescriptionExists(Emulator.Catalogue);
  // The partition below is stable, so within the usable and the unusable groups the entries keep
  // the list function's order; its MissingFirmware calls fill the cache that the loop and accept
  // reuse.
  std::vector<int> rows = Similar ? ListSimilarMachines(Emulator.Catalogue, Emulator.MachineIndex, exists)
                                  : ListMachines(Emulator.Catalogue, CurrentFilter, exists);
  // Machines that can run come first; those whose firmware is not found
  // follow, greyed, with the missing files in the note column.
  std::stable_partition(rows.begin(), rows.end(), [this](int index) { return MissingFirmware(index).empty(); });
  // current is the row of the emulator's machine; first_usable is the first row whose firmware is
  // all found.
  QTreeWidgetItem *current = nullptr, *first_usable = nullptr;
  const int note_column = Similar ? 1 : 2;
  for (int index : rows) {
    const TMachineInfo& info = Emulator.Catalogue.Items(index);
    auto* item = new QTreeWidgetItem(Machines);
    item->setData(0, IndexRole, index);
    item->setText(0, QString::fromStdString(ShownText(info.Name)));
    if (Similar) {
      // The current machine's name shows in blue, the others in black.
      item->setForeground(0, index == Emulator.MachineIndex ? QColor(0, 0, 255) : QColor(0, 0, 0));
      SetMarkedText(item, 1, info.Note);
    } else {
      SetMarkedText(item, 1, info.Type);
      SetMarkedText(item, 2, info.Note);
      SetMarkedText(item, 3, info.Photographer);
    }
    const std::vector<std::string>& missing = MissingFirmware(index);
    if (!missing.empty()) {
      std::string files;
      // Missing files "a.rom" and "b.rom" give "a.rom, b.rom".
      for (const std::string& file : missing) files += (files.empty() ? "" : ", ") + file;
      // This replaces the note set above, in column 1 or 2 depending on the window.
      item->setText(note_column, Tr("SFirmwareNotFound") + " " + QString::fromStdString(files));
      for (int column = 0; column < Machines->columnCount(); ++column) item->setForeground(column, QColor(Qt::gray));
    } else if (!first_usable) {
      first_usable = item;
    }
    // The emulator's machine is selected even when its row is greyed.
    if (index == Emulator.MachineIndex) current = item;
  }
  for (int column = 0; column < Machines->columnCount(); ++column) Machines->resizeColumnToContents(column);
  // Fallback order: the emulator's machine, then the first usable row, then the first row; an
  // empty list selects nothing.
  if (!current) current = first_usable;
  if (!current && Machines->topLevelItemCount() > 0) current = Machines->topLevelItem(0);
  if (current) {
    Machines->setCurrentItem(current);
    Machines->scrollToItem(current, QAbstractItemView::PositionAtCenter);
  }
}

// The emulator is asked only on the first request for an index; std::map keeps its elements in
// place on insertion, so the returned reference stays valid while other indexes are added.
const std::vector<std::string>& TMachinesForm::MissingFirmware(int index) {
  auto found = Missing.find(index);
  if (found == Missing.end()) found = Missing.emplace(index, Emulator.MissingFirmware(index)).first;
  return found->second;
}

void TMachinesForm::accept() {
  const int index = SelectedIndex();
  // With no current row the window stays open.
  if (index < 0) return;
  if (const std::vector<std::string>& missing = MissingFirmware(index); !missing.empty()) {
    Inform(this, "SError", Emulator.MissingFirmwareText(index, missing));
    // The window stays for another choice; an automated run that cannot choose gives up.
    if (AutoAnswerDialogs()) reject();
    return;
  }
  // Reached only for a machine whose firmware is all found.
  QDialog::accept();
}

int TMachinesForm::SelectedIndex() const {
  QTreeWidgetItem* item = Machines->currentItem();
  // -1 when there is no current row.
  return item ? item->data(0, IndexRole).toInt() : -1;
}

int TMachinesForm::Execute() {
  // Any result other than Accepted gives -1, including the reject that accept issues in automated
  // runs.
  if (ExecDialog(*this, Similar ? "TSimilarMachinesForm" : "TMachinesForm") != QDialog::Accepted) return -1;
  return SelectedIndex();
}

// Empty when the current index is outside the catalogue. A given InfoFileName is looked up in the
// folder of the entry's description file; when it is not given, or not found, the description path
// with the extension ".inf" is tried.
std::string MachineInformationFile(TEmulator& emulator) {
  if (emulator.MachineIndex < 0 || emulator.MachineIndex >= emulator.Catalogue.Count()) return {};
  const TMachineInfo& info = emulator.Catalogue.Items(emulator.MachineIndex);
  std::string description = emulator.Catalogue.Folder() + info.FileName;
  if (!info.InfoFileName.empty()) {
    std::string path = FindPathNoCase(ExtractFileDir(description) + NormalizeSeparators(info.InfoFileName));
    if (!path.empty()) return path;
  }
  return FindPathNoCase(ChangeFileExt(description, ".inf"));
}

// Without forced, the window opens only when the file is found and reading it gives some text;
// when forced it opens even with no text. At most 1 << 20 bytes are read, as UTF-8.
void ShowMachineInformation(QWidget* parent, TEmulator& emulator, bool forced) {
  std::string file = MachineInformationFile(emulator);
  if (file.empty() && !forced) return;
  QString text;
  if (!file.empty()) {
    QFile input(QString::fromStdString(file));
    if (input.open(QIODevice::ReadOnly)) text = QString::fromUtf8(input.read(1 << 20));
  }
  if (!forced && text.isEmpty()) return;
  // Null when the document's machine is not a TComputer; then the box shows unchecked and toggling
  // it changes nothing.
  auto* machine = dynamic_cast<TComputer*>(emulator.Document.Machine());
  QDialog form(parent);
  form.setWindowTitle(Tr("SInformationFormCaption"));
  auto* layout = new QVBoxLayout(&form);
  // A negative index leaves the title empty.
  std::string name = emulator.MachineIndex >= 0 ? ShownText(emulator.Catalogue.Items(emulator.MachineIndex).Name) : "";
  auto* title = new QLabel(QString::fromStdString(name), &form);
  QFont font = title->font();
  font.setBold(true);
  title->setFont(font);
  layout->addWidget(title);
  auto* box = new QPlainTextEdit(text, &form);
  box->setReadOnly(true);
  layout->addWidget(box);
  auto* show = new QCheckBox(Tr("SShowThisDialog"), &form);
  show->setChecked(machine ? machine->ShowInformation : false);
  // The flag changes as soon as the box is toggled, not when the window closes.
  QObject::connect(show, &QCheckBox::toggled, &form, [machine](bool on) {
    if (machine) machine->ShowInformation = on;
  });
  layout->addWidget(show);
  auto* close = new QPushButton(Tr("SClose"), &form);
  QObject::connect(close, &QPushButton::clicked, &form, &QDialog::accept);
  layout->addWidget(close, 0, Qt::AlignRight);
  form.resize(480, 360);
  ExecDialog(form, "TInformationForm");
}
