#pragma once
// The Covox settings window: sound on or off, the buffer's smoothing and
// the level meter.
#include "host_tools/tool_form.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class TCovox;

class TCovoxForm : public TToolForm {
  Q_OBJECT

 public:
  TCovoxForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  TCovox* Covox = nullptr;
  QCheckBox* Enabled;
  QCheckBox* Smooth;
  QLabel* AmountLabel;
  QSpinBox* Amount;
  QLabel* MeterLabel;
  QProgressBar* Meter;
};
