#pragma once
// The sound chip's settings window: model, volume table, clock, reset, the
// chip registers and the stereo layout of its three channels.
#include <cstdint>

#include "host_tools/tool_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class TAY8910;

class TAY8910Form : public TToolForm {
  Q_OBJECT

 public:
  static constexpr int RegisterFields = 12;

  TAY8910Form();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  // A register as the window shows it: pairs of registers are one number.
  uint16_t FieldValue(int field) const;
  void WriteField(int field, uint16_t value);

 protected:
  void Retranslate() override;

 private:
  uint8_t ReadRegister(int index) const;
  void WriteRegister(int index, uint8_t value);
  void ClockEdited();
  void StereoChosen(int index);
  TAY8910* Chip = nullptr;
  QTabWidget* Pages;
  QCheckBox* Enabled;
  QLabel* ModelLabel;
  QComboBox* Model;
  QLabel* VolumeLabel;
  QComboBox* Volumes;
  QLabel* ClockLabel;
  QComboBox* Clock;
  QPushButton* ResetButton;
  QLabel* StereoLabel;
  QComboBox* Stereo;
  QSlider* Pans[3];
  QLabel* FieldLabels[RegisterFields];
  QLineEdit* Fields[RegisterFields];
  QLabel* SelectedLabel;
  QLineEdit* SelectedRegister;
};
