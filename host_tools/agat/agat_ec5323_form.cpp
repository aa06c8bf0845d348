/*
 * Tool window for the Agat floppy controller, with a controller page and one page per drive. The
 * controller page shows the five register values in hexadecimal. Each drive page shows its disk
 * file, rotation angle, position, track and three lamps. Connect looks up the TAgatFloppy in the
 * machine and Disconnect clears it. Every command checks Controller, so the window still works
 * without one and shows blank fields. The drive menus call OpenDisk, SaveDisk, SaveDiskAs and
 * CloseDisk, which change the controller's images and then call Refresh. The active page is kept
 * in the tool's own settings.
 */
#include "host_tools/agat/agat_ec5323_form.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <utility>

#include "chips/floppy/floppy_drive.h"
#include "computer/computer.h"
#include "framework/languages.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/agat/agat_floppy.h"

namespace {

// Writes two upper-case hexadecimal digits after a dollar sign, so 10 gives "$0A". The buffer
// holds the two digits and the terminator.
QString Hex(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return "$" + QString(text);
}

// A lamp: lime when on, green when off.
void SetLamp(QLabel* lamp, bool on) {
  lamp->setStyleSheet(on ? "background-color: lime; color: black" : "background-color: green; color: white");
  // Besides the colours, the state is stored as the "lit" property of the label.
  lamp->setProperty("lit", on);
}

}  // namespace

TAgatEC5323Form::TAgatEC5323Form() : TToolForm("TAgatEC5323Form", "SAgatEC5323FormCaption", "SAgatEC5323Item") {
  auto* layout = new QVBoxLayout(this);
  Tabs = new QTabWidget;
  Tabs->setObjectName("Pages");
  layout->addWidget(Tabs);

  ControllerPage = new QWidget;
  auto* registers = new QGridLayout(ControllerPage);
  const char* names[] = {"RK", "R", "W", "RD", "Status"};
  // The names serve as both row captions and object names. Retranslate later replaces the last
  // caption with the translated status text.
  for (size_t i = 0; i < Registers.size(); ++i) {
    RegisterLabels[i] = new QLabel(names[i]);
    Registers[i] = new QLabel;
    Registers[i]->setObjectName(names[i]);
    registers->addWidget(RegisterLabels[i], int(i), 0);
    registers->addWidget(Registers[i], int(i), 1);
  }
  // Stretching the row after the registers keeps them at the top of the page.
  registers->setRowStretch(int(Registers.size()), 1);
  // Tab texts are left empty here and set by Retranslate. Tab 0 is the controller, and tabs 1 and
  // 2 are the drives.
  Tabs->addTab(ControllerPage, QString());

  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[size_t(drive)];
    const QString suffix = QString::number(drive + 1);
    d.Page = new QWidget;
    auto* grid = new QGridLayout(d.Page);
    d.Menu = new QToolButton;
    d.Menu->setObjectName("Disk" + suffix);
    d.Menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(d.Menu);
    // The order of the actions matters: Retranslate labels them by position, and Refresh enables
    // all but the first only when a disk is loaded.
    menu->addAction(QString(), this, [this, drive] { OpenDisk(drive); })->setObjectName("Open" + suffix);
    menu->addAction(QString(), this, [this, drive] { SaveDisk(drive); })->setObjectName("Save" + suffix);
    menu->addAction(QString(), this, [this, drive] { SaveDiskAs(drive); })->setObjectName("SaveAs" + suffix);
    menu->addAction(QString(), this, [this, drive] { CloseDisk(drive); })->setObjectName("Close" + suffix);
    d.Menu->setMenu(menu);
    // Puts a caption and its value field on one row, with the field spanning columns 1 to 3 above
    // the three lamps.
    auto value = [&](QLabel*& label, QLabel*& field, const char* name, int row) {
      label = new QLabel;
      field = new QLabel;
      field->setObjectName(QString(name) + suffix);
      grid->addWidget(label, row, 0);
      grid->addWidget(field, row, 1, 1, 3);
    };
    grid->addWidget(d.Menu, 0, 0);
    value(d.FileLabel, d.File, "File", 1);
    value(d.AngleLabel, d.Angle, "Angle", 2);
    value(d.PositionLabel, d.Position, "Position", 3);
    value(d.TrackLabel, d.Track, "Track", 4);
    d.Index = new QLabel;
    d.Index->setObjectName("Index" + suffix);
    d.Track0 = new QLabel;
    d.Track0->setObjectName("Track0" + suffix);
    d.Motor = new QLabel;
    d.Motor->setObjectName("Motor" + suffix);
    for (QLabel* lamp : {d.Index, d.Track0, d.Motor}) {
      lamp->setAlignment(Qt::AlignCenter);
      lamp->setMargin(2);
      SetLamp(lamp, false);
    }
    grid->addWidget(d.Index, 5, 1);
    grid->addWidget(d.Track0, 5, 2);
    grid->addWidget(d.Motor, 5, 3);
    grid->setRowStretch(6, 1);
    Tabs->addTab(d.Page, QString());
  }
  RefreshWhileShown();  // the registers, the angle and the lamps change as the machine runs
  Retranslate();
}

void TAgatEC5323Form::Retranslate() {
  Tabs->setTabText(0, Tr("SAgatEC5323Controller"));
  RegisterLabels[4]->setText(Tr("SAgatEC5323Status"));
  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[size_t(drive)];
    Tabs->setTabText(drive + 1, Tr(drive == 0 ? "SAgatEC5323Drive1" : "SAgatEC5323Drive2"));
    d.Menu->setText(Tr("SAgatEC5323Disk"));
    const QList<QAction*> actions = d.Menu->menu()->actions();
    const char* items[] = {"SAgatEC5323Open", "SAgatEC5323Save", "SAgatEC5323SaveAs", "SAgatEC5323Close"};
    for (int i = 0; i < actions.size() && i < 4; ++i) actions[i]->setText(Tr(items[i]));
    d.FileLabel->setText(Tr("SAgatEC5323FileName"));
    d.AngleLabel->setText(Tr("SAgatEC5323Angle"));
    d.PositionLabel->setText(Tr("SAgatEC5323Position"));
    d.TrackLabel->setText(Tr("SAgatEC5323Track"));
    d.Index->setText(Tr("SAgatEC5323Index"));
    d.Track0->setText(Tr("SAgatEC5323Track0"));
    d.Motor->setText(Tr("SAgatEC5323Motor"));
  }
  Refresh();
}

void TAgatEC5323Form::Connect(TComputer& machine) {
  // Null when the machine has no Agat floppy controller. Every command then does nothing, and
  // Refresh shows empty fields.
  Controller = machine.FindDevice<TAgatFloppy>();
  TToolForm::Connect(machine);
  Refresh();
}

void TAgatEC5323Form::Disconnect() {
  TToolForm::Disconnect();
  Controller = nullptr;
}

int TAgatEC5323Form::ActivePage() const { return Tabs->currentIndex(); }

void TAgatEC5323Form::SetActivePage(int page) {
  // Pages 0 to DriveCount are valid. Any other value, such as a bad stored one, leaves the current
  // page as it is.
  if (page >= 0 && page <= DriveCount) Tabs->setCurrentIndex(page);
}

void TAgatEC5323Form::SaveOwnSettings(TQrWriter& writer) { writer.WriteInteger("ActivePage", ActivePage()); }

// The current page is the default, so a missing entry changes nothing.
void TAgatEC5323Form::LoadOwnSettings(TQrReader& reader) { SetActivePage(reader.ReadInteger("ActivePage", ActivePage())); }

std::string TAgatEC5323Form::Filter() const {
  // Names on this host are case-sensitive: the lower-case extensions too.
  return Translate("SAgatEC5323Filter") + " (*.IM,*.DSK)|*.IM;*.DSK;*.im;*.dsk";
}

void TAgatEC5323Form::OpenDisk(int drive) {
  if (!Controller || drive < 0 || drive >= DriveCount) return;
  int type = 1;
  const std::string folder = Machine() ? Machine()->DisketteFolder : std::string();
  std::optional<std::string> name =
      ToolHost().Dialogs().OpenFileIn(this, Translate("SAgatEC5323Open"), Filter(), type, folder);
  if (!name) return;
  // A file that is no disk of these drives is reported and leaves the disk
  // in the drive as it was.
  TAgatFloppyImage disk;
  if (disk.Load(*name))
    Controller->Image(drive) = std::move(disk);
  else
    ReportError(Translate("SAgatEC5323CannotOpen") + " " + *name);
  Refresh();
}

void TAgatEC5323Form::Save(int drive, const std::string& file_name) {
  // A failing save is reported in the window, and the display is refreshed either way.
  try {
    Controller->SaveImage(drive, file_name);
  } catch (const std::exception& e) {
    ReportError(e.what());
  }
  Refresh();
}

void TAgatEC5323Form::SaveDisk(int drive) {
  // There is nothing to save without a controller or with an empty drive.
  if (!Controller || drive < 0 || drive >= DriveCount || Controller->Image(drive).Empty()) return;
  const std::string& name = Controller->Image(drive).FileName;
  // A disk with no file name goes through Save As so that a name can be picked.
  if (name.empty())
    SaveDiskAs(drive);
  else
    Save(drive, name);
}

void TAgatEC5323Form::SaveDiskAs(int drive) {
  if (!Controller || drive < 0 || drive >= DriveCount || Controller->Image(drive).Empty()) return;
  int type = 1;
  const std::string folder = Machine() ? Machine()->DisketteFolder : std::string();
  std::optional<std::string> name =
      ToolHost().Dialogs().SaveFileIn(this, Translate("SAgatEC5323SaveAs"), Filter(), type, folder);
  if (name) Save(drive, *name);
}

void TAgatEC5323Form::CloseDisk(int drive) {
  if (!Controller || drive < 0 || drive >= DriveCount) return;
  Controller->EjectImage(drive);
  Refresh();
}

void TAgatEC5323Form::Refresh() {
  // Updating guards against re-entry: a Refresh started while another is running returns at once.
  if (Updating) return;
  TUpdateGuard guard(Updating);
  // Without a controller every register reads 0, but the labels then show empty text.
  const uint8_t values[] = {Controller ? Controller->RK : uint8_t(0), Controller ? Controller->R : uint8_t(0),
                            Controller ? Controller->W : uint8_t(0), Controller ? Controller->RD : uint8_t(0),
                            Controller ? Controller->Status() : uint8_t(0)};
  for (size_t i = 0; i < Registers.size(); ++i) Registers[i]->setText(Controller ? Hex(values[i]) : QString());
  for (int drive = 0; drive < DriveCount; ++drive) {
    TDrivePage& d = Drives[size_t(drive)];
    const TFloppyDrive* mechanics = Controller ? Controller->Drive(drive) : nullptr;
    const bool loaded = Controller && !Controller->Image(drive).Empty();
    d.Menu->setEnabled(Controller != nullptr);
    const QList<QAction*> actions = d.Menu->menu()->actions();
    // Index 0 is Open, which is usable whenever there is a controller. Save, Save As and Close
    // need a loaded disk.
    for (int i = 1; i < actions.size(); ++i) actions[i]->setEnabled(loaded);
    d.File->setText(loaded ? QString::fromStdString(Controller->Image(drive).FileName) : Tr("SAgatEC5323NoDisk"));
    // A drive with no mechanics clears its numbers but leaves its lamps as they were.
    if (!mechanics) {
      d.Angle->clear();
      d.Position->clear();
      d.Track->clear();
      continue;
    }
    // Scales the angle to degrees over 65536 steps, computed in 64 bits: 16384 gives
    // 16384*360/65536 = 90.
    d.Angle->setText(QString::number(int64_t(mechanics->Angle) * 360 / 65536));
    // The percentage divides by 65535 instead, so 65535 gives 100% and 16384 gives 25%.
    d.Position->setText(QString::number(int64_t(mechanics->Angle) * 100 / 65535) + "%");
    d.Track->setText(QString::number(mechanics->Track));
    SetLamp(d.Index, mechanics->IsIndex());
    SetLamp(d.Track0, mechanics->IsTrack0());
    SetLamp(d.Motor, mechanics->Motor);
  }
}
