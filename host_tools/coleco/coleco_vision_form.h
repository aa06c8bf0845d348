#pragma once
// The ColecoVision's settings window: whether programs may write into the
// cartridge and the BIOS, the 60 Hz frame, the sound chip's switch, and the
// host keys that play the two hand controllers.
#include <array>

#include "host_tools/tool_form.h"
#include "machines/coleco/coleco_vision.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TColecoVisionForm : public TToolForm {
  Q_OBJECT

 public:
  TColecoVisionForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  void KeyChosen(int hand, int control, int index);
  TColecoVision* Console = nullptr;
  QCheckBox* WritingCart;
  QCheckBox* WritingROM;
  QCheckBox* Sixty;
  QCheckBox* SoundEnabled;
  QGroupBox* KeysGroup;
  std::array<QLabel*, 2> HandLabels{};
  std::array<QLabel*, TColecoVision::ControlCount> ControlLabels{};
  // One list of host keys per control and hand, named "Hand<h><control key>".
  std::array<std::array<QComboBox*, TColecoVision::ControlCount>, 2> KeyBoxes{};
  QPushButton* DefaultsButton;
};
