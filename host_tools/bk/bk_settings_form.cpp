/*
 * Builds a column of check boxes, each mapped to one option of a connected TBK0010. Toggles write
 * the option at once unless Refresh is the one setting the boxes. Connect casts the machine and,
 * when it is a BK, hooks the tape trap's file request to LoadRequestedFile; Disconnect unhooks it.
 * LastFolder is shared by the trap, the file dialog and the saved settings.
 */
#include "host_tools/bk/bk_settings_form.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <optional>

#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "host_tools/tool_dialogs.h"
#include "host_tools/tool_host.h"
#include "machines/bk/bk0010.h"

TBKSettingsForm::TBKSettingsForm() : TToolForm("TBKSettingsForm", "SBKSettingsCaption", "SBKSettingsItem") {
  auto* layout = new QVBoxLayout(this);
  // AddOption only creates and names a box; the loop below lays the boxes out in this order.
  ColorMode = AddOption("ColorMode");
  TapeTrap = AddOption("TapeTrap");
  AY = AddOption("AYEnabled");
  Covox = AddOption("CovoxEnabled");
  StereoCovox = AddOption("StereoCovoxEnabled");
  Joystick = AddOption("JoystickEnabled");
  Mouse = AddOption("MouseEnabled");
  LightPen = AddOption("LightPistolEnabled");
  VideoEffects = AddOption("VideoEffects");
  for (QCheckBox* box : {ColorMode, TapeTrap, AY, Covox, StereoCovox, Joystick, Mouse, LightPen, VideoEffects})
    layout->addWidget(box);
  layout->addStretch(1);
  // The Updating check stops Refresh's setChecked calls from writing back into the machine.
  connect(ColorMode, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->ColorMode = on; });
  connect(TapeTrap, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->TapeTrap = on; });
  connect(AY, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->AYEnabled = on; });
  connect(Covox, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !BK) return;
    // Refresh follows the setter so the boxes show whatever state the setter leaves, which can
    // differ from the click.
    BK->SetCovoxEnabled(on);
    Refresh();
  });
  connect(StereoCovox, &QCheckBox::toggled, this, [this](bool on) {
    if (Updating || !BK) return;
    BK->SetStereoCovoxEnabled(on);
    Refresh();
  });
  connect(Joystick, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->JoystickEnabled = on; });
  connect(Mouse, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->MouseEnabled = on; });
  connect(LightPen, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->LightPistolEnabled = on; });
  connect(VideoEffects, &QCheckBox::toggled, this, [this](bool on) { if (!Updating && BK) BK->SetVideoEffects(on); });
  Retranslate();
}

QCheckBox* TBKSettingsForm::AddOption(const char* name) {
  auto* box = new QCheckBox;
  box->setObjectName(name);
  return box;
}

void TBKSettingsForm::Retranslate() {
  ColorMode->setText(Tr("SBKColorMode"));
  TapeTrap->setText(Tr("SBKTapeTrap"));
  AY->setText(Tr("SBKAYEnabled"));
  Covox->setText(Tr("SBKCovox"));
  StereoCovox->setText(Tr("SBKStereoCovox"));
  Joystick->setText(Tr("SBKJoystick"));
  Mouse->setText(Tr("SBKMouse"));
  LightPen->setText(Tr("SBKLightPen"));
  VideoEffects->setText(Tr("SBKVideoEffects"));
}

void TBKSettingsForm::Connect(TComputer& machine) {
  TToolForm::Connect(machine);
  // Null for any other machine; every handler and Refresh then do nothing.
  BK = dynamic_cast<TBK0010*>(&machine);
  if (BK) {
    BK->TapeFolder = LastFolder;
    // The callback holds this window, which is why Disconnect clears it before the window lets go
    // of the machine.
    BK->OnTapeFileRequest = [this](const std::string& name) { LoadRequestedFile(name); };
  }
  Refresh();
}

void TBKSettingsForm::Disconnect() {
  if (BK) BK->OnTapeFileRequest = nullptr;
  BK = nullptr;
  TToolForm::Disconnect();
}

void TBKSettingsForm::Refresh() {
  if (!BK) return;
  TUpdateGuard guard(Updating);
  ColorMode->setChecked(BK->ColorMode);
  TapeTrap->setChecked(BK->TapeTrap);
  AY->setChecked(BK->AYEnabled);
  Covox->setChecked(BK->CovoxEnabled);
  StereoCovox->setChecked(BK->StereoCovoxEnabled);
  Joystick->setChecked(BK->JoystickEnabled);
  Mouse->setChecked(BK->MouseEnabled);
  LightPen->setChecked(BK->LightPistolEnabled);
  VideoEffects->setChecked(BK->VideoEffects);
}

void TBKSettingsForm::LoadRequestedFile(const std::string& name) {
  if (!BK) return;
  // Handing over the folder again ensures the lookup uses the latest one.
  BK->TapeFolder = LastFolder;
  try {
    // A matching file in the folder ends the request with no dialog.
    if (BK->LoadFromTapeFolder(name)) return;
    int filter = 1;
    // Two filters as label and pattern pairs. The dialog starts on the first filter and writes the
    // user's choice back into filter, so a value of 2 selects the second kind of import.
    const std::string mask = Translate("SBINImporterFilter") + " (*.bin)|*.bin;*.*|" +
                             Translate("SBINBKReadImporterFilter") + " (*.bin)|*.bin;*.*";
    const std::optional<std::string> chosen =
        ToolHost().Dialogs().OpenFile(this, Translate("SBKTapeFileCaption") + " " + name, mask, filter);
    // On cancel nothing is loaded and the folder is not changed.
    if (!chosen) return;
    BK->LoadTapeFile(*chosen, filter == 2);
    // The folder is remembered only after a load that did not throw.
    LastFolder = ExtractFileDir(*chosen);
    BK->TapeFolder = LastFolder;
  } catch (const std::exception& error) {
    // Load failures are reported here instead of leaving the trap's callback by an exception.
    ReportError(error.what());
  }
}

void TBKSettingsForm::SaveOwnSettings(TQrWriter& writer) { writer.WriteString("LastFolder", LastFolder); }

// The current folder is the default when the settings hold none.
void TBKSettingsForm::LoadOwnSettings(TQrReader& reader) { LastFolder = reader.ReadString("LastFolder", LastFolder); }
