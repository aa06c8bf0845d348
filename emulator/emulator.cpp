/*
 * Ties the host interface to the machine catalogue, the languages, the settings tree and the open
 * document. The constructor loads languages and machine descriptions, stopping with a fatal log
 * when either list is empty, and registers itself as the machine environment; the destructor
 * clears that. Firmware reads go to BuildingTables while a probe machine is being built, and to
 * Tables otherwise. Start-up takes a machine from a command-line file, the autosaved document or
 * the user's choice. SaveAtExit writes the settings and a fresh autosave.
 */
#include "emulator/emulator.h"

#include <algorithm>
#include <filesystem>

#include "computer/computer.h"
#include "emulator/main_formats.h"
#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "framework/markup.h"
#include "framework/stream.h"
#include "framework/text_util.h"
#include "framework/settings_tree.h"

TEmulator::TEmulator(TEmulatorHost& host, TQrGroupFiler* settings) : Host(host), Settings(settings) {
  TLogScope scope("TEmulator.Create");
  HotKeys.Add("SProgramBrowserItem", "Shift+Ctrl+Alt+F4");
  HotKeys.Add("SLoadStateItem", "Shift+Ctrl+Alt+F3");
  HotKeys.Add("SSaveStateItem", "Shift+Ctrl+Alt+F2");
  HotKeys.Add("SExitItem", "Shift+Ctrl+Alt+X");
  HotKeys.Add("SSettingsItem", "Shift+Ctrl+Alt+F10");
  HotKeys.Add("SMachinesItem", "Shift+Ctrl+Alt+F11");
  HotKeys.Add("SSimilarMachinesItem", "Shift+Ctrl+Alt+F12");
  {
    TLogScope languages("LoadLanguages");
    Languages().LoadLanguages(Folders().LanguagesFolder());
    if (Languages().Count() == 0)
      Log().Fatal("Languages list is empty. Check folder \"" + Folders().LanguagesFolder() + "\"");
  }
  {
    TLogScope machines("LoadMachines");
    Catalogue.LoadFromFolder(Folders().MachinesFolder());
    if (Catalogue.Count() == 0)
      Log().Fatal("Machines is not found. Check folder \"" + Folders().MachinesFolder() +
                  "\". Machine descriptions come with the program's data files; build or install them.");
  }
  // Registered only after both lists have loaded; the destructor unregisters with nullptr.
  SetMachineEnvironment(this);
}

TEmulator::~TEmulator() {
  TLogScope scope("TEmulator.Destroy");
  SetMachineEnvironment(nullptr);
}

std::string TEmulator::Translate(const std::string& identifier) { return Languages().Translate(identifier); }

void TEmulator::ReportProblem(const std::string& text) {
  // The base class handles the text first, and then the host shows it unless messages are
  // suppressed.
  TMachineEnvironment::ReportProblem(text);
  Message("SError", text);
}

void TEmulator::Message(const std::string& caption, const std::string& text) {
  // ChooseStartMachine raises SuppressMessages while loading the autosave, so failures there reach
  // no dialog.
  if (!SuppressMessages) Host.ShowMessage(caption, text);
}

bool TEmulator::ReadRomFile(const std::string& name, void* buffer, size_t size) {
  // While MachineForFile builds a probe, BuildingTables points at that candidate's tables, so the
  // probe reads their firmware instead of the current machine's.
  return (BuildingTables ? *BuildingTables : Tables).ReadRomFile(name, buffer, size);
}

TRomStatus TEmulator::ReadRom(const std::string& name, void* buffer, size_t size) {
  return (BuildingTables ? *BuildingTables : Tables).ReadRom(name, buffer, size);
}

bool TEmulator::ReadMonitorFile(void* buffer, size_t size) {
  return (BuildingTables ? *BuildingTables : Tables).ReadMonitorFile(buffer, size);
}

void TEmulator::SetMachineIndex(int index) {
  TLogScope scope("TEmulator.SetMachineIndex(" + std::to_string(index) + ")");
  if (Catalogue.Count() == 0) return;
  // Out-of-range indexes are clamped: with 5 machines, 99 gives 4 and -1 gives 0.
  index = std::clamp(index, 0, Catalogue.Count() - 1);
  // The current machine is skipped only if it exists; otherwise it is built again.
  if (index == MachineIndex && Document.Machine()) return;
  Document.RecreateMachine(index);
  Document.NewDocument();
  // Shown unforced, so nothing appears when the machine has no information file.
  if (auto* computer = dynamic_cast<TComputer*>(Document.Machine()); computer && computer->ShowInformation)
    ShowMachineInformation(false);
}

void TEmulator::ShowMachineInformation(bool forced) {
  if (MachineIndex < 0 || MachineIndex >= Catalogue.Count()) return;
  const TMachineInfo& info = Catalogue.Items(MachineIndex);
  std::string description = Catalogue.Folder() + info.FileName;
  // The description's own information file name is tried next to it first, then the description
  // path with its extension changed to .inf.
  std::string text = info.InfoFileName.empty() ? std::string() : FindPathNoCase(ExtractFileDir(description) + info.InfoFileName);
  if (!FileExists(text)) text = FindPathNoCase(ChangeFileExt(description, ".inf"));
  if (!FileExists(text)) text.clear();
  // A forced call reaches the host even with an empty text.
  if (text.empty() && !forced) return;
  Host.ShowMachineInformation(MachineIndex, text, forced);
}

void TEmulator::SelectMonitor(int index) {
  Tables.SelectedMonitor = index;
  if (TMachine* machine = Document.Machine()) machine->Reset();
}

bool TEmulator::OpenDocument(const std::string& file_name, int importer_index) {
  try {
    // EAbort and a false result both mean not opened, while other exceptions reach the caller.
    // Only an opened file is added to the recent list.
    if (!Document.Open(file_name, importer_index)) return false;
  } catch (const EAbort&) {
    return false;
  }
  Common.AddRecentFile(file_name);
  return true;
}

void TEmulator::SaveDocumentAs(const std::string& file_name, int exporter_index) {
  Document.Save(file_name, exporter_index);
}

// Opens groups on the settings tree and closes them again, also on errors.
template <typename F>
static void InMachineGroup(TQrGroupFiler* settings, TMachine& machine, bool writing, F work) {
  // Groups nest as MachineSettings and then the class name. On an exception both groups are closed
  // in reverse order before rethrowing, which leaves the filer at the level it started.
  const std::string name = machine.ClassName();
  auto begin = [&](const std::string& group) {
    if (writing) settings->Writer().BeginGroup(group);
    else settings->Reader().BeginGroup(group);
  };
  auto end = [&](const std::string& group) {
    if (writing) settings->Writer().EndGroup(group);
    else settings->Reader().EndGroup(group);
  };
  begin("MachineSettings");
  begin(name);
  try {
    work();
  } catch (...) {
    end(name);
    end("MachineSettings");
    throw;
  }
  end(name);
  end("MachineSettings");
}

void TEmulator::SaveMachineSettings() {
  TMachine* machine = Document.Machine();
  if (!Settings || !machine) return;
  // The host's output settings are written first, outside the machine group.
  Host.SaveOutputSettings(Settings->Writer());
  InMachineGroup(Settings, *machine, true, [&] { machine->SaveSettings(Settings->Writer()); });
}

void TEmulator::LoadMachineSettings() {
  TMachine* machine = Document.Machine();
  if (!Settings || !machine) return;
  InMachineGroup(Settings, *machine, false, [&] { machine->LoadSettings(Settings->Reader()); });
}

void TEmulator::LoadCommon() {
  if (!Settings) return;
  TLogScope scope("LoadCommon");
  // The reader is reset before Common loads, and the ROM path it holds is passed on to Folders
  // right after.
  Settings->Reader().Reset();
  Common.Load(Settings->Reader());
  Folders().SetRomPathSetting(Common.RomPath);
}

void TEmulator::SaveCommon() {
  if (!Settings) return;
  // No current language saves an empty name. Common.Machine changes only for a valid MachineIndex,
  // otherwise it keeps its previous value.
  Common.Language = Languages().CurrentIndex() >= 0 ? Languages().Item(Languages().CurrentIndex()).FileName : "";
  if (MachineIndex >= 0 && MachineIndex < Catalogue.Count()) Common.Machine = Catalogue.Items(MachineIndex).FileName;
  Settings->Writer().Reset();
  Common.Save(Settings->Writer());
}

std::vector<std::string> TEmulator::MissingFirmware(int index) const {
  if (index < 0 || index >= Catalogue.Count()) return {};
  // Fresh tables leave Tables untouched. A description that fails to load gives an empty list, the
  // same as one whose firmware is all present.
  TMachineTables tables;
  try {
    tables.LoadFromFile(Catalogue.Folder() + Catalogue.Items(index).FileName);
  } catch (const std::exception&) {
    return {};  // building it reports the broken description
  }
  return tables.MissingFirmware();
}

std::string TEmulator::MissingFirmwareText(int index, const std::vector<std::string>& files) const {
  std::string text = Languages().Translate("SFirmwareMissing");
  if (index >= 0 && index < Catalogue.Count())
    text += " " + StripMarkup(Languages().Translate(Catalogue.Items(index).Name));
  text += ":";
  // The first file follows a space and the rest follow commas, so {a.rom, b.rom} gives ": a.rom,
  // b.rom.".
  for (size_t i = 0; i < files.size(); ++i) text += (i ? ", " : " ") + files[i];
  text += ".\n" + Languages().Translate("SFirmwarePlaces");
  std::vector<std::string> folders;
  // The machine's description folder is listed before the ROM search path.
  if (index >= 0 && index < Catalogue.Count())
    folders.push_back(ExtractFileDir(Catalogue.Folder() + Catalogue.Items(index).FileName));
  for (const std::string& folder : Folders().RomSearchPath()) folders.push_back(folder);
  for (const std::string& folder : folders) text += "\n  " + folder;
  return text;
}

int TEmulator::IndexOfClass(const std::string& class_name) const {
  // Returns the first entry of the class whose firmware is complete, else the first entry of the
  // class, and -1 when the class is absent. Each matching entry loads its description until one
  // qualifies.
  int first = -1;
  for (int i = 0; i < Catalogue.Count(); ++i) {
    if (!SameText(Catalogue.Items(i).Class, class_name)) continue;
    if (first < 0) first = i;
    if (MissingFirmware(i).empty()) return i;
  }
  return first;
}

namespace {
// A document context around a machine built only to ask a format whether it
// takes a file into that machine.
class TProbeContext : public TDocumentContext {
 public:
  // Holds only a reference, so the probe must outlive the context. Switching machines is refused
  // and confirmation is a no-op, so CanImport works on the probe alone.
  explicit TProbeContext(TMachine& machine) : Probe(machine) {}
  TMachine* Machine() override { return &Probe; }
  TMachine* SwitchMachine(const std::string&) override { return nullptr; }
  void ConfirmProgramFile(TSpecialOpenFile&) override {}

 private:
  TMachine& Probe;
};
}  // namespace

int TEmulator::MachineForFile(const std::string& file_name) {
  TLogScope scope("TEmulator.MachineForFile");
  // If the format's MachineClassOf names a class found in the catalogue, that index wins; a read
  // error leaves the name empty and falls through to probing.
  const int importer = RecogniseFile(file_name);
  if (importer < 0) return -1;
  const TImporterClass& format = Importers().Item(importer);
  if (format.MachineClassOf) {
    std::string class_name;
    try {
      TFileStream file(file_name, TFileStream::TMode::Read);
      class_name = format.MachineClassOf(file);
    } catch (const std::exception&) {
    }
    if (int index = IndexOfClass(class_name); !class_name.empty() && index >= 0) return index;
  }
  // Otherwise a machine whose formats take the file: the last machine, then
  // the catalogue's machines with their firmware, then the others.
  std::vector<int> candidates;
  // The last machine can also appear again in its firmware group; the asked list skips that repeat
  // because the class is the same.
  if (int last = Catalogue.IndexOf(Common.Machine, ""); !Common.Machine.empty() && last >= 0) candidates.push_back(last);
  std::vector<int> without_firmware;
  for (int i = 0; i < Catalogue.Count(); ++i)
    (MissingFirmware(i).empty() ? candidates : without_firmware).push_back(i);
  candidates.insert(candidates.end(), without_firmware.begin(), without_firmware.end());
  std::vector<std::string> asked;  // a format's answer depends on the machine's class only
  for (int index : candidates) {
    const TMachineInfo& info = Catalogue.Items(index);
    const TMachineClass* machine_class = FindMachineClass(info.Class);
    // One probe per class, and entries whose class has no registered machine class are skipped.
    if (!machine_class || std::find(asked.begin(), asked.end(), info.Class) != asked.end()) continue;
    asked.push_back(info.Class);
    TMachineTables tables;
    bool takes = false;
    try {
      tables.LoadFromFile(Catalogue.Folder() + info.FileName);
      // Set before CreateMachine so the probe's ROM and monitor reads use this candidate's tables;
      // it is cleared after the try whatever happened.
      BuildingTables = &tables;
      std::unique_ptr<TMachine> probe = CreateMachine(*machine_class);
      TProbeContext context(*probe);
      takes = format.CanImport(context);
    } catch (const std::exception&) {
    }
    BuildingTables = nullptr;
    if (takes) return index;
  }
  return -1;
}

bool TEmulator::OpenStartFile(const std::string& file_name) {
  TLogScope scope("TEmulator.OpenStartFile");
  try {
    const int importer = RecogniseFile(file_name);
    if (importer < 0) {
      Message("SError", "SFormatUndefined");
      return false;
    }
    // No machine yet, or one the file does not suit: build the one it needs
    // first; only when no machine takes it, the user chooses.
    if (!Importers().Item(importer).CanImport(Document)) {
      // Probing runs only when the current document cannot take the file, and a host choice of -1
      // cancels.
      int index = MachineForFile(file_name);
      if (index < 0) index = Host.ChooseMachine();
      if (index < 0) return false;
      SetMachineIndex(index);
    }
    // Success needs both the open and a machine existing afterwards.
    return OpenDocument(file_name, -1) && Document.Machine();
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    // Other exceptions are shown to the user as error text instead of propagating.
    Message("SError", e.what());
    return false;
  }
}

void TEmulator::ChooseStartMachine(const std::string& command_line_file) {
  {
    TLogScope scope("CheckLanguage");
    Languages().SetLanguage(Languages().IndexOfFile(Common.Language));
  }
  TLogScope scope("CheckMachine");
  // A command-line file that opens ends start-up, while a missing or failing one falls through to
  // the autosave.
  if (!command_line_file.empty() && FileExists(command_line_file) && OpenStartFile(command_line_file)) return;
  std::string autosave = Folders().AutosaveFile();
  if (FileExists(autosave)) {
    // The previous setting is restored after the load, whether it opened, failed or threw.
    bool quiet = SuppressMessages;
    SuppressMessages = true;
    bool opened = false, kept = false;
    try {
      opened = Document.Open(autosave, 0) && Document.Machine();
    } catch (const EFirmwareMissing& e) {
      // The state is sound, its machine's firmware is gone: keep it for later.
      Log().Write(std::string("Automatic document kept: ") + e.what());
      kept = true;
    } catch (const std::exception&) {
      opened = false;
    }
    SuppressMessages = quiet;
    if (opened) {
      Document.NewDocument();
      return;
    }
    if (!kept) {
      Log().Write("Broken automatic document deleted");
      // Reached only when the load failed for a reason other than missing firmware. The last
      // machine is forgotten too, so the user is asked below.
      std::remove(autosave.c_str());
      Common.Machine.clear();
    }
  }
  int index = Catalogue.IndexOf(Common.Machine, "");
  // The user is asked when no last machine is known or its firmware is incomplete.
  if (index < 0 || Common.Machine.empty() || !MissingFirmware(index).empty()) index = Host.ChooseMachine();
  if (index < 0) {
    // Nothing chosen: the first machine that can run, else the first.
    for (int i = 0; i < Catalogue.Count() && index < 0; ++i)
      if (MissingFirmware(i).empty()) index = i;
  }
  // With nothing chosen and no machine able to run, index 0 is used; SetMachineIndex returns early
  // on an empty catalogue.
  SetMachineIndex(index < 0 ? 0 : index);
}

void TEmulator::SaveAtExit() {
  // Settings are written before the autosave, and a failed autosave is only logged, so exit
  // continues.
  SaveMachineSettings();
  SaveCommon();
  if (Document.Machine()) {
    try {
      Folders().CreateHomeFolders();
      // The home folders are created first, and the exporter is looked up by class name.
      Document.Save(Folders().AutosaveFile(), Exporters().IndexOf("TEmulatorMainBinaryExporter"));
    } catch (const std::exception& e) {
      Log().Write(std::string("Automatic document not written: ") + e.what());
    }
  }
  Forms.Disconnect();
}
