#pragma once
// The Agat's drive window: the controller's registers and status, and for
// each of the two drives its disk, angle, position, track and lamps, with a
// menu that opens, saves, saves as and closes the disk.
#include <array>

#include "host_tools/tool_form.h"

class QLabel;
class QTabWidget;
class QToolButton;
class TAgatFloppy;

class TAgatEC5323Form : public TToolForm {
  Q_OBJECT

 public:
  static constexpr int DriveCount = 2;

  TAgatEC5323Form();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  // The drive menus' commands (drive 0 or 1).
  void OpenDisk(int drive);
  void SaveDisk(int drive);
  void SaveDiskAs(int drive);
  void CloseDisk(int drive);
  int ActivePage() const;
  void SetActivePage(int page);

 protected:
  void Retranslate() override;
  void SaveOwnSettings(TQrWriter& writer) override;
  void LoadOwnSettings(TQrReader& reader) override;

 private:
  struct TDrivePage {
    QWidget* Page;
    QToolButton* Menu;
    QLabel *FileLabel, *File, *AngleLabel, *Angle, *PositionLabel, *Position, *TrackLabel, *Track;
    QLabel *Index, *Track0, *Motor;
  };
  std::string Filter() const;
  void Save(int drive, const std::string& file_name);

  TAgatFloppy* Controller = nullptr;
  QTabWidget* Tabs;
  QWidget* ControllerPage;
  // RK, R, W, RD and the status.
  std::array<QLabel*, 5> RegisterLabels{}, Registers{};
  std::array<TDrivePage, DriveCount> Drives{};
};
