#pragma once
// The Radio-86RK's settings window: the memory size (16 or 32 KB; the
// decoding follows at once, the monitor image at the next reset) and
// whether the CRT draws its cursor.
#include "host_tools/tool_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TRK86;

class TRK86SettingsForm : public TToolForm {
  Q_OBJECT

 public:
  TRK86SettingsForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  TRK86* Machine86 = nullptr;
  QLabel* MemoryLabel;
  QComboBox* MemorySize;
  QCheckBox* ShowCursor;
};
