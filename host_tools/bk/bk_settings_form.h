#pragma once
// The BK settings window: the picture's colour and effects, the tape trap,
// the AY and Covox outputs, joystick, mouse and light pen. While connected
// it answers the tape trap: a file of the requested name in the folder
// last used is loaded at once, otherwise the user picks one (the second
// filter means the file has the 16-byte name header).
#include <string>

#include "host_tools/tool_form.h"

class QCheckBox;
class TBK0010;

class TBKSettingsForm : public TToolForm {
  Q_OBJECT

 public:
  TBKSettingsForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;
  // The trap's request: from the folder last used, else through the dialog.
  void LoadRequestedFile(const std::string& name);
  std::string LastFolder;

 protected:
  void Retranslate() override;
  void SaveOwnSettings(TQrWriter& writer) override;
  void LoadOwnSettings(TQrReader& reader) override;

 private:
  QCheckBox* AddOption(const char* name);
  TBK0010* BK = nullptr;
  QCheckBox* ColorMode;
  QCheckBox* TapeTrap;
  QCheckBox* AY;
  QCheckBox* Covox;
  QCheckBox* StereoCovox;
  QCheckBox* Joystick;
  QCheckBox* Mouse;
  QCheckBox* LightPen;
  QCheckBox* VideoEffects;
};
