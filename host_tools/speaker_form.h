#pragma once
// The speaker's settings window: the speaker's sound on or off.
#include "host_tools/tool_form.h"

class QCheckBox;
class TSpeaker;

class TSpeakerForm : public TToolForm {
  Q_OBJECT

 public:
  TSpeakerForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  TSpeaker* Speaker = nullptr;
  QCheckBox* Enabled;
};
