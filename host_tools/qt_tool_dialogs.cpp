/*
 * Implements the tool dialogs with Qt's QFileDialog, getExistingDirectory and QColorDialog. All
 * four file questions go through AskFile. AskFile turns the pipe-separated filter into Qt name
 * filters with QtFilters, preselects the filter named by the caller's 1-based index, and writes
 * back the index of the filter the user ended on. A cancelled dialog comes back as nullopt from
 * every method, so callers only test the optional.
 */
#include "host_tools/qt_tool_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

#include "framework/text_util.h"

// Description and mask are read as a pair, two parts at a time. A trailing description with no
// mask is dropped, and an empty filter gives an empty list. The separators ';' and ',' become
// spaces because Qt separates the patterns inside the parentheses with spaces.
QStringList TQtToolDialogs::QtFilters(const std::string& filter) {
  QStringList result;
  std::vector<std::string> parts = Split(filter, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description = parts[i];
    // Example: "Sound (WAV)" is cut before the '(' to "Sound " and is then trimmed to "Sound".
    if (size_t open = description.find('('); open != std::string::npos) description.erase(open);
    std::string mask = parts[i + 1];
    for (char& c : mask)
      if (c == ';' || c == ',') c = ' ';
    result << QString::fromStdString(Trim(description) + " (" + Trim(mask) + ")");
  }
  return result;
}

static std::optional<std::string> AskFile(bool save, QWidget* parent, const std::string& title,
                                          const std::string& filter, int& filter_index,
                                          const std::string& folder = {}) {
  QStringList filters = TQtToolDialogs::QtFilters(filter);
  QFileDialog dialog(parent, QString::fromStdString(title));
  if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(filters);
  // An index outside 1..count leaves the dialog's own default filter selected.
  if (filter_index >= 1 && filter_index <= filters.size()) dialog.selectNameFilter(filters[filter_index - 1]);
  // Cancelling and accepting with no selected file both count as no answer.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // indexOf gives -1 for a filter text not in the list, so filter_index becomes 0 then. Otherwise
  // the 0-based position 1 comes back as 2.
  filter_index = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> TQtToolDialogs::OpenFile(QWidget* parent, const std::string& title,
                                                    const std::string& filter, int& filter_index) {
  return AskFile(false, parent, title, filter, filter_index);
}

std::optional<std::string> TQtToolDialogs::SaveFile(QWidget* parent, const std::string& title,
                                                    const std::string& filter, int& filter_index) {
  return AskFile(true, parent, title, filter, filter_index);
}

std::optional<std::string> TQtToolDialogs::OpenFileIn(QWidget* parent, const std::string& title,
                                                      const std::string& filter, int& filter_index,
                                                      const std::string& folder) {
  return AskFile(false, parent, title, filter, filter_index, folder);
}

std::optional<std::string> TQtToolDialogs::SaveFileIn(QWidget* parent, const std::string& title,
                                                      const std::string& filter, int& filter_index,
                                                      const std::string& folder) {
  return AskFile(true, parent, title, filter, filter_index, folder);
}

std::optional<std::string> TQtToolDialogs::SelectFolder(QWidget* parent, const std::string& title,
                                                        const std::string& start) {
  QString folder =
      QFileDialog::getExistingDirectory(parent, QString::fromStdString(title), QString::fromStdString(start));
  // getExistingDirectory returns an empty string when the user cancels.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

std::optional<TRgb> TQtToolDialogs::ChooseColor(QWidget* parent, TRgb initial) {
  QColor colour = QColorDialog::getColor(QColor(initial.R, initial.G, initial.B), parent);
  // QColorDialog::getColor returns an invalid colour on cancel.
  if (!colour.isValid()) return std::nullopt;
  // Qt's components lie in 0..255, so the uint8_t casts keep them whole.
  return TRgb{uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue())};
}
