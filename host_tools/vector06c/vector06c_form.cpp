/*
 * Builds the Vector-06C settings window. Ten check boxes are bound through member pointers to the
 * machine's enable flags, and two file rows handle the EPROM and EDD files. A toggled box writes
 * its flag straight into the machine unless Refresh is filling the boxes. The file buttons open a
 * dialog through the tool host, hand the chosen name to the machine and read it back to see
 * whether it was kept. Refresh copies the machine's state into the controls and disables the whole
 * window while no Vector-06C is connected.
 */
#include "host_tools/vector06c/vector06c_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/file_formats.h"
#include "framework/languages.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/vector06c/vector06c.h"

namespace {

// The enables, in the order the settings keep them.
struct TFlagRow {
  const char* ObjectName;
  const char* Text;
  // The bool member of TVector06C that this row's box reads in Refresh and writes when toggled.
  bool TVector06C::*Field;
};
constexpr TFlagRow FlagRows[] = {
    {"Video_MemoryChange", "SVectorVideoMemoryChange", &TVector06C::Video_MemoryChange},
    {"Video_ModeChange", "SVectorVideoModeChange", &TVector06C::Video_ModeChange},
    {"Video_PaletteChange", "SVectorVideoPaletteChange", &TVector06C::Video_PaletteChange},
    {"Mouse_Enabled", "SVectorMouseEnabled", &TVector06C::Mouse_Enabled},
    {"FirstJoystick_P_Enabled", "SVectorFirstJoystickP", &TVector06C::FirstJoystick_P_Enabled},
    {"SecondJoystick_P_Enabled", "SVectorSecondJoystickP", &TVector06C::SecondJoystick_P_Enabled},
    {"Joystick_USPID_Enabled", "SVectorJoystickUSPID", &TVector06C::Joystick_USPID_Enabled},
    {"RSoundEnabled", "SVectorRSoundEnabled", &TVector06C::RSoundEnabled},
    {"EPROMEnabled", "SVectorEPROMEnabled", &TVector06C::EPROMEnabled},
    {"EDDEnabled", "SVectorEDDEnabled", &TVector06C::EDDEnabled},
};
// The constructor and Refresh index FlagRows with the same i as the FlagCount-sized Flags array,
// so the table must hold exactly that many rows.
static_assert(std::size(FlagRows) == 10);

const TFileFilter EPROMFilter{"SVectorEPROMFilter", "(*.emr,*.bin,*.rom)|*.emr;*.bin;*.rom"};
const TFileFilter EDDFilter{"SVectorEDDFilter", "(*.edd)|*.edd"};

}  // namespace

TVector06CForm::TVector06CForm() : TToolForm("TVector06CForm", "SVector06CFormCaption", "SVector06CItem") {
  auto* layout = new QGridLayout(this);
  int row = 0;
  for (size_t i = 0; i < Flags.size(); ++i) {
    QCheckBox* box = Flags[i] = new QCheckBox;
    box->setObjectName(FlagRows[i].ObjectName);
    connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
      // Updating is nonzero while Refresh sets the boxes, so filling them does not write back into
      // the machine.
      if (!Updating && Vector) Vector->*FlagRows[i].Field = on;
    });
    layout->addWidget(box, row++, 0, 1, 4);
  }
  Eprom = MakeFileRow("EPROM");
  Edd = MakeFileRow("EDD");
  connect(Eprom.Choose, &QPushButton::clicked, this, [this] { ChooseEPROMFile(); });
  connect(Edd.Choose, &QPushButton::clicked, this, [this] { ChooseEDDFile(); });
  connect(Eprom.Clear, &QPushButton::clicked, this, [this] {
    if (Vector) Vector->ClearEPROMFile();
    // After clearing, Refresh shows whatever name the machine now holds and enables Clear only if
    // that name is not empty.
    Refresh();
  });
  connect(Edd.Clear, &QPushButton::clicked, this, [this] {
    if (Vector) Vector->ClearEDDFile();
    Refresh();
  });
  for (const TFileRow* file : {&Eprom, &Edd}) {
    layout->addWidget(file->Label, row, 0);
    layout->addWidget(file->Name, row, 1);
    layout->addWidget(file->Choose, row, 2);
    layout->addWidget(file->Clear, row, 3);
    ++row;
  }
  layout->setColumnStretch(1, 1);
  // The empty row after the last file row takes the spare height, which keeps the controls at the
  // top.
  layout->setRowStretch(row, 1);
  SetMenuPlacement(2);  // Additions
  Retranslate();
}

TVector06CForm::TFileRow TVector06CForm::MakeFileRow(const char* object_name) {
  TFileRow file;
  // Object names join the given name with a suffix. For example, "EDD" gives EDDFileName,
  // EDDChoose and EDDClear. The label gets no object name.
  const std::string name = object_name;
  file.Label = new QLabel;
  file.Name = new QLineEdit;
  file.Name->setObjectName(QString::fromStdString(name + "FileName"));
  file.Name->setReadOnly(true);
  file.Choose = new QPushButton;
  file.Choose->setObjectName(QString::fromStdString(name + "Choose"));
  file.Clear = new QPushButton;
  file.Clear->setObjectName(QString::fromStdString(name + "Clear"));
  return file;
}

void TVector06CForm::Retranslate() {
  for (size_t i = 0; i < Flags.size(); ++i) Flags[i]->setText(Tr(FlagRows[i].Text));
  Eprom.Label->setText(Tr("SVectorEPROMFile"));
  Edd.Label->setText(Tr("SVectorEDDFile"));
  for (const TFileRow* file : {&Eprom, &Edd}) {
    file->Choose->setText(Tr("SVectorChooseFile"));
    file->Clear->setText(Tr("SVectorClearFile"));
  }
}

void TVector06CForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // A machine of another kind gives nullptr here. Refresh then disables the window, and the toggle
  // and file handlers do nothing.
  Vector = dynamic_cast<TVector06C*>(&machine);
  Refresh();
}

void TVector06CForm::Disconnect() {
  // Vector is cleared before the base saves the settings.
  Vector = nullptr;
  TToolForm::Disconnect();
}

void TVector06CForm::ChooseEPROMFile() {
  if (!Vector) return;
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().OpenFile(this, Translate("SVectorEPROMFile"), FilterText(EPROMFilter), type);
  if (name) FileChosen(true, *name);
}

void TVector06CForm::ChooseEDDFile() {
  if (!Vector) return;
  int type = 1;
  std::optional<std::string> name =
      ToolHost().Dialogs().OpenFile(this, Translate("SVectorEDDFile"), FilterText(EDDFilter), type);
  if (name) FileChosen(false, *name);
}

// Reached only from the two choose methods after they checked Vector, so Vector is not null here.
void TVector06CForm::FileChosen(bool eprom, const std::string& chosen) {
  if (eprom)
    Vector->SetEPROMFileName(chosen);
  else
    Vector->SetEDDFileName(chosen);
  Refresh();
  // The machine drops a name it cannot read; say so rather than show nothing.
  if ((eprom ? Vector->EPROMFileName() : Vector->EDDFileName()) != chosen)
    ReportError(Translate("SVectorFileUnreadable") + "\n" + chosen);
}

void TVector06CForm::Refresh() {
  // The guard keeps Updating above zero for the whole call, including the early return.
  TUpdateGuard guard(Updating);
  setEnabled(Vector != nullptr);
  if (!Vector) return;
  for (size_t i = 0; i < Flags.size(); ++i) Flags[i]->setChecked(Vector->*FlagRows[i].Field);
  Eprom.Name->setText(QString::fromStdString(Vector->EPROMFileName()));
  Edd.Name->setText(QString::fromStdString(Vector->EDDFileName()));
  // Clear is enabled only while the machine holds a non-empty file name.
  Eprom.Clear->setEnabled(!Vector->EPROMFileName().empty());
  Edd.Clear->setEnabled(!Vector->EDDFileName().empty());
}
