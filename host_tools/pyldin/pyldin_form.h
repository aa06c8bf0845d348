#pragma once
// The Pyldin-601's settings window: the two disk slots (an image file, the
// host drive "A:" or "B:", or empty), the pause after a host-drive access,
// and the monitor, cursor and reset-key settings.
#include <array>

#include "host_tools/tool_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPyldin601;

class TPyldinForm : public TToolForm {
  Q_OBJECT

 public:
  TPyldinForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  void ChooseImage(int drive);
  void Insert(int drive, const std::string& name);
  TPyldin601* Pyldin = nullptr;
  QGroupBox* DisksGroup;
  std::array<QLabel*, 2> DriveLabels{};
  std::array<QLineEdit*, 2> DiskNames{};
  std::array<QPushButton*, 2> ChooseButtons{};
  std::array<QPushButton*, 2> HostButtons{};
  std::array<QPushButton*, 2> EjectButtons{};
  QLabel* PauseLabel;
  QSpinBox* FloppyPause;
  QCheckBox* ColorMonitor;
  QCheckBox* HardwareError;
  QCheckBox* TrueCursor;
  QCheckBox* GreyResetKey;
};
