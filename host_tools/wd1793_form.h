#pragma once
// The disk drive window: disk images in drives A and B of the machine's
// floppy controller, with their write protection and the lock of a disk a
// document attached from outside the Floppies folder.
#include "host_tools/tool_form.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TKR1818VG93;

class TWD1793Form : public TToolForm {
  Q_OBJECT

 public:
  static constexpr int DriveCount = 2;

  TWD1793Form();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  void LoadDisk(int drive);
  void EjectDisk(int drive);

 protected:
  void Retranslate() override;

 private:
  struct TDrivePage {
    QWidget* Page;
    QLabel* FolderLabel;
    QLabel* Folder;
    QLabel* NameLabel;
    QLabel* Name;
    QCheckBox* WriteProtected;
    QCheckBox* Locked;  // checked while locked; unchecking lifts the lock
    QPushButton* Load;
    QPushButton* Eject;
  };
  TKR1818VG93* Controller = nullptr;
  QTabWidget* Tabs;
  TDrivePage Drives[DriveCount];
};
