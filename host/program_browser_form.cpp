/*
 * Lists the files of one folder whose extension a registered importer reads, and lets the user
 * pick one. ProgramFileExtensions gathers upper-cased extensions from the importer filters, and
 * ListProgramFiles filters the folder's regular files against them. SetFolder fills the list at
 * construction and again whenever another folder is chosen. Once CurrentFolder is non-empty it
 * ends with a slash, so ChosenFile just appends the selected name.
 */
#include "host/program_browser_form.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "framework/file_formats.h"
#include "framework/text_util.h"
#include "host/dialogs.h"

std::vector<std::string> ProgramFileExtensions() {
  std::vector<std::string> extensions;
  for (int i = 0; i < Importers().Count(); ++i)
    for (const std::string& extension : FilterExtensions(Importers().Item(i).GetFilter())) {
      // Wildcard entries match everything and would list every file.
      if (extension.find_first_of("*?") != std::string::npos) continue;  // "all files" patterns
      const std::string upper = UpperCase(extension);
      // Two importers reading the same extension give one entry, kept in order of first
      // appearance.
      if (std::find(extensions.begin(), extensions.end(), upper) == extensions.end()) extensions.push_back(upper);
    }
  return extensions;
}

std::vector<std::string> ListProgramFiles(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> names;
  std::error_code error;
  // The error-code overloads mean a missing or unreadable folder, or a failure partway through,
  // ends the loop with what was found instead of throwing.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    // extension() keeps the dot, so ".sna" becomes ".SNA". Both sides are upper-cased, so case is
    // ignored.
    const std::string extension = UpperCase(it->path().extension().string());
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
      names.push_back(it->path().filename().string());
  }
  // Plain string order compares bytes, so upper-case names sort before lower-case ones.
  std::sort(names.begin(), names.end());
  return names;
}

TProgramBrowserForm::TProgramBrowserForm(QWidget* parent, const std::string& folder) : QDialog(parent) {
  setObjectName("TProgramBrowserForm");
  setWindowTitle(Tr("SProgramBrowserFormCaption"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Tr("SProgramBrowserFolder")));
  Folder = new QLineEdit;
  Folder->setReadOnly(true);
  row->addWidget(Folder, 1);
  ChooseFolder = new QPushButton(Tr("SProgramBrowserChoose"));
  row->addWidget(ChooseFolder);
  layout->addLayout(row);
  Files = new QListWidget;
  layout->addWidget(Files, 1);
  Empty = new QLabel(Tr("SProgramBrowserEmpty"));
  layout->addWidget(Empty);
  auto* buttons = new QDialogButtonBox;
  Ok = buttons->addButton(Tr("SOkayButton"), QDialogButtonBox::AcceptRole);
  buttons->addButton(Tr("SButtonCancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  resize(420, 360);

  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double-click accepts just as OK does.
  QObject::connect(Files, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  QObject::connect(Files, &QListWidget::currentRowChanged, this, [this] { UpdateOk(); });
  QObject::connect(ChooseFolder, &QPushButton::clicked, this, [this] {
    TModalScope modal;
    QString chosen = QFileDialog::getExistingDirectory(this, Tr("SProgramBrowserFolder"),
                                                       QString::fromStdString(CurrentFolder));
    if (!chosen.isEmpty()) SetFolder(chosen.toStdString());
  });
  SetFolder(folder);
}

void TProgramBrowserForm::SetFolder(const std::string& folder) {
  CurrentFolder = folder;
  // "/home/x" becomes "/home/x/", while an empty folder stays empty.
  if (!CurrentFolder.empty() && CurrentFolder.back() != '/') CurrentFolder += '/';
  Folder->setText(QString::fromStdString(CurrentFolder));
  Files->clear();
  for (const std::string& name : ListProgramFiles(CurrentFolder, ProgramFileExtensions()))
    Files->addItem(QString::fromStdString(name));
  // Selecting the first file enables OK at once. An empty list shows the Empty label instead, and
  // OK stays disabled.
  if (Files->count() > 0) Files->setCurrentRow(0);
  Empty->setVisible(Files->count() == 0);
  UpdateOk();
}

std::string TProgramBrowserForm::ChosenFile() const {
  const QListWidgetItem* item = Files->currentItem();
  return item ? CurrentFolder + item->text().toStdString() : std::string();
}

void TProgramBrowserForm::UpdateOk() { Ok->setEnabled(Files->currentItem() != nullptr); }

// Acceptance alone is not enough; a file must also be selected.
bool TProgramBrowserForm::Execute() { return ExecDialog(*this, "TProgramBrowserForm") == QDialog::Accepted && !ChosenFile().empty(); }
