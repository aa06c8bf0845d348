#pragma once
// The Vector-06C's settings window: which changes redraw the picture at
// once, the printer-port devices and the second AY, and the EPROM and RAM
// disk (EDD) files with their enables.
#include <array>

#include "host_tools/tool_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVector06C;

class TVector06CForm : public TToolForm {
  Q_OBJECT

 public:
  TVector06CForm();
  void Connect(TComputer& machine) override;
  void Disconnect() override;
  void Refresh() override;

  // The file buttons' work, also for tests.
  void ChooseEPROMFile();
  void ChooseEDDFile();

 protected:
  void Retranslate() override;

 private:
  // One row of a file: its name, a button to choose it and one to clear it.
  struct TFileRow {
    QLabel* Label;
    QLineEdit* Name;
    QPushButton* Choose;
    QPushButton* Clear;
  };
  TFileRow MakeFileRow(const char* object_name);
  // Shows the file as the machine kept it: a file that does not exist is refused.
  void FileChosen(bool eprom, const std::string& chosen);

  TVector06C* Vector = nullptr;
  static constexpr int FlagCount = 10;
  std::array<QCheckBox*, FlagCount> Flags{};
  TFileRow Eprom{}, Edd{};
};
