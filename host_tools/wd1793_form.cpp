/*
 * Builds one tab per drive for the disk controller found in the connected machine. Each tab shows
 * the disk's folder and file name, its write protection, and Load and Eject buttons. Loading asks
 * the machine for the geometry that matches the file's size before the file is handed to the
 * controller. Refresh reads every drive back from the controller. With no controller it disables
 * the controls and shows empty names.
 */
#include "host_tools/wd1793_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "chips/floppy/kr1818vg93.h"
#include "computer/computer.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"

TWD1793Form::TWD1793Form() : TToolForm("TWD1793Form", "SWD1793FormCaption", "SWD1793Item") {
  auto* layout = new QVBoxLayout(this);
  Tabs = new QTabWidget;
  layout->addWidget(Tabs);
  // Each drive's controls get its number as a suffix; drive 0, for example, gets Folder0, Name0,
  // WriteProtected0, Load0 and Eject0.
  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[drive];
    QString suffix = QString::number(drive);
    d.Page = new QWidget;
    auto* grid = new QGridLayout(d.Page);
    d.FolderLabel = new QLabel;
    d.Folder = new QLabel;
    d.Folder->setObjectName("Folder" + suffix);
    d.NameLabel = new QLabel;
    d.Name = new QLabel;
    d.Name->setObjectName("Name" + suffix);
    d.WriteProtected = new QCheckBox;
    d.WriteProtected->setObjectName("WriteProtected" + suffix);
    connect(d.WriteProtected, &QCheckBox::toggled, this, [this, drive](bool on) {
      // The new setting goes straight to the controller's disk unless Refresh is setting the box.
      // Refresh runs in either case and returns at once while Updating is set.
      if (!Updating && Controller) Controller->Disk(drive).WriteProtected = on;
      Refresh();
    });
    d.Load = new QPushButton;
    d.Load->setObjectName("Load" + suffix);
    connect(d.Load, &QPushButton::clicked, this, [this, drive] { LoadDisk(drive); });
    d.Eject = new QPushButton;
    d.Eject->setObjectName("Eject" + suffix);
    connect(d.Eject, &QPushButton::clicked, this, [this, drive] { EjectDisk(drive); });
    grid->addWidget(d.FolderLabel, 0, 0);
    grid->addWidget(d.Folder, 0, 1, 1, 2);
    grid->addWidget(d.NameLabel, 1, 0);
    grid->addWidget(d.Name, 1, 1, 1, 2);
    grid->addWidget(d.WriteProtected, 2, 0, 1, 3);
    grid->addWidget(d.Load, 3, 1);
    grid->addWidget(d.Eject, 3, 2);
    grid->setRowStretch(4, 1);
    Tabs->addTab(d.Page, QString());
  }
  Retranslate();
}

void TWD1793Form::Retranslate() {
  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[drive];
    // Drive 0 gets the A title, and every other drive gets the B title.
    Tabs->setTabText(drive, Tr(drive == 0 ? "SWD1793GroupDriveA" : "SWD1793GroupDriveB"));
    d.FolderLabel->setText(Tr("SWD1793Folder"));
    d.NameLabel->setText(Tr("SWD1793FileName"));
    d.WriteProtected->setText(Tr("SWD1793WriteProtected"));
    d.Load->setText(Tr("SWD1793Load"));
    d.Eject->setText(Tr("SWD1793Eject"));
  }
}

void TWD1793Form::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // When no controller is found, Controller is null. Refresh then disables the controls, and Load
  // and Eject return early.
  Controller = machine.FindDevice<TKR1818VG93>();
  Refresh();
}

void TWD1793Form::Disconnect() {
  Controller = nullptr;
  TToolForm::Disconnect();
}

void TWD1793Form::LoadDisk(int drive) {
  // Drive numbers outside 0 to DriveCount - 1 are ignored.
  if (!Controller || drive < 0 || drive >= DriveCount) return;
  // Each entry is a translated name with its shown patterns, a pipe and then the patterns to
  // match; an all-files entry follows.
  std::string filter = Translate("SWD1793Filter") + " (*.img,*.odi,*.fdd)|*.img;*.odi;*.fdd|" +
                       Translate("SAllFilesFilter") + " (*.*)|*";
  int type = 1;
  std::optional<std::string> name = ToolHost().Dialogs().OpenFile(this, Translate("SWD1793Load"), filter, type);
  if (!name) return;
  std::error_code error;
  auto size = std::filesystem::file_size(*name, error);
  // The machine knows which image sizes its disks come in.
  TDiskGeometry geometry = error ? TDiskGeometry{} : Machine()->GetDiskGeometry(int64_t(size));
  // All four values must be positive; otherwise the file is refused before the controller sees it.
  if (geometry.BytesPerSector <= 0 || geometry.SectorsPerTrack <= 0 || geometry.TracksPerSide <= 0 ||
      geometry.Sides <= 0) {
    ReportError(Translate("SWD1793UnknownGeometry") + " " + *name);
    return;
  }
  try {
    Controller->LoadDisk(drive, *name, geometry.BytesPerSector, geometry.Sides, geometry.TracksPerSide,
                         geometry.SectorsPerTrack);
    // A load that leaves the drive without bytes is reported even though no exception was thrown.
    if (!Controller->Disk(drive).HasBytes()) ReportError(Translate("SWD1793CannotLoad") + " " + *name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  // Refresh runs after a success and after a failure.
  Refresh();
}

void TWD1793Form::EjectDisk(int drive) {
  if (!Controller || drive < 0 || drive >= DriveCount) return;
  try {
    Controller->EjectDisk(drive);
  } catch (const std::exception& e) {
    // The changes could not be written back: the disk stays in the drive, so nothing is lost.
    ReportError(Translate("SWD1793CannotSave") + " " + Controller->Disk(drive).FileName + "\n" + e.what());
  }
  Refresh();
}

void TWD1793Form::Refresh() {
  if (Updating) return;
  TUpdateGuard guard(Updating);
  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[drive];
    // A drive counts as loaded only when its disk has bytes, and only then is its file name shown.
    bool loaded = Controller && Controller->Disk(drive).HasBytes();
    std::string file = loaded ? Controller->Disk(drive).FileName : std::string();
    // The path is split for display, with the folder in one label and the file name in the other.
    d.Folder->setText(QString::fromStdString(file.empty() ? std::string() : ExtractFileDir(file)));
    d.Name->setText(QString::fromStdString(file.empty() ? std::string() : ExtractFileName(file)));
    d.WriteProtected->setEnabled(Controller != nullptr);
    d.WriteProtected->setChecked(Controller && Controller->Disk(drive).WriteProtected);
    d.Load->setEnabled(Controller != nullptr);
    // Eject needs a loaded disk. Load and write protection need only a controller.
    d.Eject->setEnabled(loaded);
  }
}
