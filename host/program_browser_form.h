#pragma once
// The program browser: the program files of one folder (every extension a
// registered importer reads), from which the user picks one to open.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The extensions (".sna") the registered importers read.
std::vector<std::string> ProgramFileExtensions();
// The names of the folder's files with one of the extensions (compared
// without case), in name order; subfolders are not entered.
std::vector<std::string> ListProgramFiles(const std::string& folder, const std::vector<std::string>& extensions);

class TProgramBrowserForm : public QDialog {
 public:
  TProgramBrowserForm(QWidget* parent, const std::string& folder);
  // Shows the window; true when a file was chosen with OK.
  bool Execute();
  void SetFolder(const std::string& folder);
  // The full path of the selected file, or empty.
  std::string ChosenFile() const;

  QLineEdit* Folder = nullptr;
  QPushButton* ChooseFolder = nullptr;
  QListWidget* Files = nullptr;
  QLabel* Empty = nullptr;
  QPushButton* Ok = nullptr;

 private:
  void UpdateOk();
  std::string CurrentFolder;  // with a trailing "/"
};
