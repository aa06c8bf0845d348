/*
 * Declares a tool window that the host connects to a TComputer, refreshes and retranslates;
 * StandardFrequency only reads back Standard, which starts at zero, and the widget pointers belong
 * to the window's own layout.
 */
#pragma once
// The machine window: the machine clock, step mode and acceleration.
#include <cstdint>

#include "host_tools/tool_form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TMachineForm : public TToolForm {
  Q_OBJECT

 public:
  TMachineForm();

  void Connect(TComputer& machine) override;
  void Refresh() override;
  int32_t StandardFrequency() const { return Standard; }

 protected:
  void Retranslate() override;

 private:
  void FrequencyEdited();
  void StepCountEdited();
  int32_t Standard = 0;
  QGroupBox* FrequencyGroup;
  QLabel* StandardLabel;
  QLineEdit* StandardText;
  QLabel* CurrentLabel;
  QLineEdit* CurrentText;
  QPushButton* DefaultButton;
  QPushButton* AccelerationButton;
  QCheckBox* StepMode;
  QLabel* StepCountLabel;
  QLineEdit* StepCount;
};
