// The machine's life cycle in the main window: start-up choice, building, sound output, and the file
// and machine commands.
#include "host/main_form.h"

#include <QFileDialog>

#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/settings_tree.h"
#include "framework/text_util.h"
#include "framework/folders.h"
#include "host/dialogs.h"
#include "host/direct_draw_renderer.h"
#include "host/direct_sound_sounder.h"
#include "host/machines_form.h"
#include "host/settings_form.h"
#include "output/none_sounder.h"
#include "output/sound_device.h"

namespace {

// Joins the entries with ";;" and keeps each only up to its '|'; an entry without '|' is kept
// whole.
std::string FilterEntries(const std::vector<std::string>& texts) {
  std::string result;
  for (const auto& text : texts) {
    if (!result.empty()) result += ";;";
    // "Description (*.sna)|*.sna" becomes Qt's "Description (*.sna)".
    result += text.substr(0, text.find('|'));
  }
  return result;
}

// Prefixes each of the filter's extensions with '*' and separates them with spaces; a filter with
// no extensions gives an empty string.
std::string QtPatterns(const TFileFilter& filter) {
  std::string patterns;
  for (const auto& extension : FilterExtensions(filter)) patterns += (patterns.empty() ? "*" : " *") + extension;
  return patterns;
}

// Returns an empty string when the exporter's filter lists no extensions.
std::string FirstExtension(const TExporterClass& exporter) {
  std::vector<std::string> extensions = FilterExtensions(exporter.GetFilter());
  return extensions.empty() ? std::string() : extensions.front();
}

}  // namespace

// Loads the common settings, lets the emulator choose and build the start machine, and then
// restores the stored window placement. A failing start leaves the window without a machine.
void TMainForm::LoadConfig() {
  TLogScope scope("TMainForm.LoadConfig");
  Emu->LoadCommon();
  ApplyCommonSettings();
  try {
    Emu->ChooseStartMachine(Options.CommandLineFile);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    // The program stays usable: another machine can be chosen from the menu.
    ShowMessage("SError", e.what());
  }
  Retranslate();
  if (Settings) {
    // The current geometry is the default, so any value missing from the settings keeps the window
    // as it is.
    TWindowPlacement placement;
    placement.Left = x();
    placement.Top = y();
    placement.Width = width();
    placement.Height = height();
    placement.Visible = true;
    Settings->Reader().Reset();
    Settings->Reader().BeginGroup(PlacementGroup);
    placement.Load(Settings->Reader());
    Settings->Reader().EndGroup(PlacementGroup);
    // A stored size under 256 in either direction is ignored and the window keeps its current
    // geometry.
    if (placement.Width >= 256 && placement.Height >= 256)
      setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    if (placement.WindowState == 2) showMaximized();
  }
  Relayout();
  if (Options.Accelerate) SetAcceleration(true);
  if (Emu->Common.ShowTipsAtStartup) ShowTips();
  if (CurrentMachine && CurrentMachine->ShowInformation) ::ShowMachineInformation(this, *Emu, false);
}

// Unties the window from the old machine in a fixed order. The timer stops first, so no frame runs
// half unbound, and keys are released while the old machine can still receive them. The driver is
// unbound before Output is destroyed, since Bind was given Output's raw pointer.
void TMainForm::BeforeCreateMachine() {
  TLogScope scope("TMainForm.BeforeCreateMachine");
  FrameTimer.stop();
  ReleaseKeys();
  delete Panel;  // it presses the old machine's controls
  if (CurrentMachine) CurrentMachine->OnActiveChanged = nullptr;
  FrameDriver.Unbind();
  CurrentMachine = nullptr;
  Picture->Display = nullptr;
  Output.reset();
}

// Only a TComputer is bound. Any other machine leaves CurrentMachine null, so no frames run and
// the key handlers skip the machine.
void TMainForm::CreateMachine(TMachine& machine) {
  TLogScope scope("TMainForm.CreateMachine");
  CurrentMachine = dynamic_cast<TComputer*>(&machine);
  if (!CurrentMachine) return;
  CurrentMachine->OnActiveChanged = [this](bool active) { ActiveChanged(active); };
  {
    TLogScope renderer("RecreateRenderer");
    Picture->Display = CurrentMachine->Display();
  }
  // Only machines with sound get a sounder; otherwise Output is empty and Bind receives a null
  // sound output.
  if (CurrentMachine->Sound() && CurrentMachine->Sound()->HasSound)
    RecreateSounder();
  else
    Output.reset();
  FrameDriver.Bind(CurrentMachine, Picture, Output.get());
  RebuildMonitorMenu();
  Relayout();
  if (!Emu->Tables.Bitmaps.UpBitmap.empty()) ShowControlPanel();
  // Making the machine active triggers ActiveChanged through the callback set above;
  // ScheduleFrames then covers the case where the machine was already active.
  CurrentMachine->SetActive(true);
  ScheduleFrames();
}

// Builds the sound output named in the settings, falling back to the default class when that name
// is not registered. Any failure while creating, initialising, loading or applying is logged and
// shown, and Output becomes a TNoneSounder, so afterwards Output is never empty.
void TMainForm::RecreateSounder() {
  TLogScope scope("RecreateSounder");
  std::string name = "TDirectSoundSounder";
  if (Settings) {
    Settings->Reader().Reset();
    name = Settings->Reader().ReadString("SounderName", name);
  }
  const TSounderClass* chosen = FindSounderClass(name);
  if (!chosen) chosen = FindSounderClass("TDirectSoundSounder");
  Output.reset();
  try {
    if (!chosen) throw EEmulatorError("No sound output is registered");
    Output = chosen->Create(CurrentMachine);
    Output->Initialize();
    if (Settings) {
      TQrGroupReader& reader = Settings->Reader();
      reader.Reset();
      reader.BeginGroup("Sounder");
      // The inner catch closes the "Sounder" group before rethrowing, so the shared reader is not
      // left inside it when the error is handled below.
      try {
        Output->LoadSettings(reader);
      } catch (...) {
        reader.EndGroup("Sounder");
        throw;
      }
      reader.EndGroup("Sounder");
    }
    Output->Apply();
  } catch (const std::exception& e) {
    Log().Write(std::string("WARNING: SounderError: ") + e.what());
    Output.reset();
    ShowMessage("Error", e.what());
    Output = std::make_unique<TNoneSounder>(CurrentMachine);
    Output->Apply();
  }
}

// Stores the chosen class in the settings and rebuilds the output. The driver is unbound first
// because the old Output is destroyed. Without sound in the machine, Output and the binding stay
// unchanged; an out-of-range index or a missing machine changes nothing.
void TMainForm::ChangeSounder(int registry_index) {
  const auto& classes = SounderClasses();
  if (registry_index < 0 || registry_index >= int(classes.size()) || !CurrentMachine) return;
  if (Settings) {
    Settings->Writer().Reset();
    Settings->Writer().WriteString("SounderName", classes[size_t(registry_index)].Name);
  }
  FrameDriver.Unbind();
  if (CurrentMachine->Sound() && CurrentMachine->Sound()->HasSound) RecreateSounder();
  FrameDriver.Bind(CurrentMachine, Picture, Output.get());
}

// Identifies the current output's registered class by creating a throwaway instance of each and
// comparing dynamic types. The renderer's settings are always written, even without an output.
void TMainForm::SaveOutputSettings(TQrWriter& writer) {
  if (Output) {
    for (const TSounderClass& sounder_class : SounderClasses()) {
      auto probe = sounder_class.Create(nullptr);
      if (typeid(*probe) == typeid(*Output)) writer.WriteString("SounderName", sounder_class.Name);
    }
    writer.BeginGroup("Sounder");
    Output->SaveSettings(writer);
    writer.EndGroup("Sounder");
  }
  writer.BeginGroup("Renderer");
  Picture->SaveSettings(writer);
  writer.EndGroup("Renderer");
}

// On pausing, sound output stops; on running, frames are scheduled. Either way a grab ends and the
// caption, commands and status bar are refreshed.
void TMainForm::ActiveChanged(bool active) {
  if (active) {
    ScheduleFrames();
  } else if (Output) {
    Output->Stop();
  }
  if (GrabInput) ReleaseInput();
  UpdateCaption();
  UpdateCommands();
  RebuildStatusBar();
}

void TMainForm::OpenFile(const std::string& file_name) {
  TLogScope scope("TMainForm.OpenFile");
  Emu->OpenDocument(file_name, -1);
  RefreshAll();
  ScheduleFrames();
}

// Offers every importer that accepts the current document. Entry 0 is "all files" with all their
// patterns joined, and entry k is usable[k - 1]. For example, with usable {0, 3}, choosing the
// second format gives entry 2 and importer 3. Choosing entry 0, or an entry not found, passes -1.
void TMainForm::LoadState() {
  std::vector<std::string> texts;
  std::vector<int> usable;
  std::string all;
  for (int i = 0; i < Importers().Count(); ++i) {
    const TImporterClass& importer = Importers().Item(i);
    if (!importer.CanImport(Emu->Document)) continue;
    usable.push_back(i);
    TFileFilter filter = ImporterFilter(importer, Emu->Document.Machine());
    // The filter's text is kept up to its first '(' and gets Qt's space-separated patterns in its
    // place.
    texts.push_back(FilterText(filter).substr(0, FilterText(filter).find('(')) + "(" + QtPatterns(filter) + ")");
    all += (all.empty() ? "" : " ") + QtPatterns(filter);
  }
  std::string filters = Translate("SAllFilesFilter") + " (" + all + ");;" + FilterEntries(texts);
  QString chosen_filter;
  // While this scope lives, FrameStep runs no frames, so the machine stays still behind the
  // dialog.
  TModalScope modal;
  QString name = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(Emu->Common.ProgrammesFolder()),
                                              QString::fromStdString(filters), &chosen_filter);
  if (name.isEmpty()) return;
  QStringList entries = QString::fromStdString(filters).split(";;");
  int entry = int(entries.indexOf(chosen_filter));
  int importer = entry >= 1 && entry - 1 < int(usable.size()) ? usable[size_t(entry - 1)] : -1;
  Emu->OpenDocument(name.toStdString(), importer);
  RefreshAll();
  ScheduleFrames();
}

void TMainForm::SaveState(bool save_as) {
  // A document that came from a program file or a snapshot has no exporter
  // yet: Save asks for a name and a format, as Save As does.
  if (!save_as && !Emu->Document.Untitled && Emu->Document.ExporterIndex >= 0) {
    SaveDocument(Emu->Document.FileName, -1);
    return;
  }
  std::vector<std::string> texts;
  std::vector<int> usable;
  for (int i = 0; i < Exporters().Count(); ++i) {
    const TExporterClass& exporter = Exporters().Item(i);
    if (!exporter.CanExport(Emu->Document)) continue;
    usable.push_back(i);
    TFileFilter filter = exporter.GetFilter();
    texts.push_back(Translate(filter.Identifier) + " (" + QtPatterns(filter) + ")");
  }
  if (usable.empty()) throw EEmulatorError(Translate("SNoExporter"));
  // The proposed name keeps the document's name with the extension of the
  // first format, unless it already has the extension of one of them.
  std::string proposed = Emu->Document.FileName;
  // Returns the position within usable, not the exporter index, because that position matches the
  // dialog's list of filters.
  auto entry_of = [&](const std::string& extension) {
    for (size_t k = 0; k < usable.size(); ++k)
      for (const std::string& known : FilterExtensions(Exporters().Item(usable[k]).GetFilter()))
        if (SameText(known, extension)) return int(k);
    return -1;
  };
  // If the name's extension belongs to no usable format, entry 0 is chosen and the first format's
  // extension replaces it.
  int proposed_entry = entry_of(ExtractFileExt(proposed));
  if (proposed_entry < 0) {
    proposed_entry = 0;
    proposed = ChangeFileExt(proposed, FirstExtension(Exporters().Item(usable[0])));
  }
  QStringList filters = QString::fromStdString(FilterEntries(texts)).split(";;");
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters[proposed_entry]);
  dialog.setDirectory(QString::fromStdString(ExtractFileDir(proposed)));
  dialog.selectFile(QString::fromStdString(ExtractFileName(proposed)));
  if (ExecDialog(dialog, "TSaveDialog") != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  std::string name = dialog.selectedFiles().front().toStdString();
  // The clamp turns a filter that is not found (-1) into entry 0, so usable is never indexed out
  // of range.
  int entry = std::clamp(int(filters.indexOf(dialog.selectedNameFilter())), 0, int(usable.size()) - 1);
  int exporter = usable[size_t(entry)];
  // A name typed without an extension gets the chosen format's, so the file opens again.
  if (ExtractFileExt(name).empty()) name += FirstExtension(Exporters().Item(exporter));
  SaveDocument(name, exporter);
}

// Passes EAbort through unchanged; every other error is thrown again as an EEmulatorError that
// names the file and keeps the original message.
void TMainForm::SaveDocument(const std::string& file_name, int exporter_index) {
  try {
    Emu->SaveDocumentAs(file_name, exporter_index);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The exporter writes beside the file and replaces it only when done, so
    // the old file is still whole; the message says so and why.
    throw EEmulatorError(Translate("SDocumentNotSaved") + " " + file_name + "\n" + e.what());
  }
}

// The common settings are saved before the chooser opens. A failing switch only shows its message.
// Machine information is shown only when the machine index actually changed and the new machine
// asks for it.
void TMainForm::ChooseMachineCommand(bool similar) {
  Emu->SaveCommon();
  TMachinesForm form(this, *Emu, similar);
  int index = form.Execute();
  if (index < 0) return;
  int before = Emu->MachineIndex;
  try {
    Emu->SetMachineIndex(index);
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ShowMessage("SError", e.what());
  }
  if (Emu->MachineIndex != before && CurrentMachine && CurrentMachine->ShowInformation)
    ::ShowMachineInformation(this, *Emu, false);
  Retranslate();
  RefreshAll();
}

// Gives the settings form pointers into the live settings, so its edits apply in place. The
// current sounder is found by the same probe comparison as in SaveOutputSettings, and Streaming is
// null unless the output is a TDirectSoundSounder.
void TMainForm::ShowSettings() {
  TSettingsTargets targets;
  targets.Common = &Emu->Common;
  targets.Renderer = &Picture->Settings;
  const auto& classes = SounderClasses();
  for (size_t i = 0; i < classes.size() && Output; ++i) {
    auto probe = classes[i].Create(nullptr);
    if (typeid(*probe) == typeid(*Output)) targets.SounderIndex = int(i);
  }
  targets.Streaming = dynamic_cast<TDirectSoundSounder*>(Output.get());
  targets.ChangeSounder = [this](int index) { ChangeSounder(index); };
  targets.Desktop = &Desktop;
  targets.ScaleM = &ScaleM;
  targets.ScaleD = &ScaleD;
  targets.FontSize = &FontSizeSetting;
  targets.Applied = [this] {
    ApplyCommonSettings();
    Relayout();
    Picture->update();
  };
  TSettingsForm form(this, targets);
  form.Execute();
}
