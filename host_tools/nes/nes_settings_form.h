#pragma once
// The console's settings window: the television standard or a custom
// timing (checked before it is taken), the fire buttons' auto-repeat and
// the host keys of both joypads, typed as key names ("Up", "Enter", "G").
#include <array>

#include "host_tools/tool_form.h"
#include "machines/nes/nes.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TNESSettingsForm : public TToolForm {
  Q_OBJECT

 public:
  TNESSettingsForm();

  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

 protected:
  void Retranslate() override;

 private:
  void StandardChosen(TNES::TStandard standard);
  void ApplyCustomTiming();
  void AutoRepeatDelayEdited();
  void KeyEdited(int joypad, int key);

  TNES* Console = nullptr;
  QGroupBox* StandardGroup;
  QRadioButton* NTSC;
  QRadioButton* PAL;
  QRadioButton* Custom;
  static constexpr int TimingFields = 4;
  std::array<QLabel*, TimingFields> TimingLabels{};
  std::array<QLineEdit*, TimingFields> Timing{};
  QPushButton* ApplyButton;
  QCheckBox* AutoRepeat;
  QLabel* DelayLabel;
  QLineEdit* Delay;
  std::array<QGroupBox*, 2> JoypadGroups{};
  std::array<std::array<QLabel*, TNES::KeyCount>, 2> KeyLabels{};
  std::array<std::array<QLineEdit*, TNES::KeyCount>, 2> Keys{};
};
