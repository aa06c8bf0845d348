#include "emulator/emulator_document.h"


#include "computer/computer.h"
#include "emulator/emulator.h"
#include "framework/debug_log.h"
#include "framework/errors.h"
#include "framework/folders.h"
#include "framework/machine.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

TEmulatorDocument::~TEmulatorDocument() = default;

void TEmulatorDocument::RecreateMachine(int index) {
  TLogScope scope("TEmulatorDocument.RecreateMachine(" + std::to_string(index) + ")");
  if (index < 0 || index >= Emulator.Catalogue.Count()) {
    Emulator.Message("SError", "SErrorMachineNotFound");
    throw EAbort();
  }
  const TMachineInfo& info = Emulator.Catalogue.Items(index);
  const TMachineClass* machine_class = FindMachineClass(info.Class);
  if (!machine_class) {
    Emulator.Message("SError", "SErrorMachineNotFound");
    throw EAbort();
  }
  if (CurrentMachine && machine_class->IsInstance(*CurrentMachine) && SameText(MachineFileName, info.FileName)) return;

  // Build the new machine first, with its own tables; the old one stays on failure.
  TMachineTables tables;
  tables.LoadFromFile(Emulator.Catalogue.Folder() + info.FileName);
  // Without its firmware the machine would only run black: say which files
  // are missing and where they go, and keep the machine there is.
  if (std::vector<std::string> missing = tables.MissingFirmware(); !missing.empty()) {
    std::string text = Emulator.MissingFirmwareText(index, missing);
    Log().Write(text);
    throw EFirmwareMissing(text);
  }
  std::unique_ptr<TMachine> machine;
  Emulator.BuildingTables = &tables;
  try {
    machine = CreateMachine(*machine_class);
  } catch (...) {
    Emulator.BuildingTables = nullptr;
    throw;
  }
  Emulator.BuildingTables = nullptr;

  if (CurrentMachine) {
    Emulator.Forms.Disconnect();
    Emulator.SaveMachineSettings();
    Emulator.Host.BeforeCreateMachine();
    CurrentMachine.reset();
  }
  Emulator.Tables = std::move(tables);
  Emulator.MachineIndex = index;
  MachineFileName = info.FileName;
  CurrentMachine = std::move(machine);
  {
    TLogScope create("TEmulator.DoCreateMachine");
    Emulator.Host.CreateMachine(*CurrentMachine);
  }
  Emulator.LoadMachineSettings();
  if (auto* computer = dynamic_cast<TComputer*>(CurrentMachine.get())) Emulator.Forms.Connect(*computer);
}

void TEmulatorDocument::SaveTo(TQrWriter& writer) {
  if (!CurrentMachine) throw EEmulatorError("No machine to save");
  writer.WriteString("MachineClassName", CurrentMachine->ClassName());
  writer.WriteString("MachineFileName", MachineFileName);
  CurrentMachine->SaveState(writer);
}

void TEmulatorDocument::LoadFrom(TQrTextReader& reader) {
  std::string class_name = reader.ReadString("MachineClassName", "");
  std::string file_name = reader.ReadString("MachineFileName", "");
  int index = Emulator.Catalogue.IndexOf(file_name, class_name);
  if (index < 0) RecreateMachine(index);  // reports the unknown machine
  // Every document the program writes holds the machine's state group and,
  // after it, the settings group; a file without them would only give a
  // fresh machine.
  if (!reader.HasGroup("Machine")) throw EFileRefused("SErrorDocumentNoMachine", "Document without the group Machine");
  if (!reader.HasGroup("Devices")) throw EFileRefused("SErrorFileTruncated", "Document without the group Devices");
  RecreateMachine(index);
  CurrentMachine->LoadState(reader);
}

void TEmulatorDocument::Refuse(const std::string& file_name, const std::exception& error) {
  Log().Write("Refused \"" + file_name + "\": " + error.what());
  const auto* refusal = dynamic_cast<const EFileRefused*>(&error);
  std::string cause = refusal ? Emulator.Translate(refusal->Cause()) : std::string(error.what());
  if (dynamic_cast<const EReadError*>(&error)) cause = Emulator.Translate("SErrorFileTruncated");
  Emulator.Message("SError", Emulator.Translate("SFileRefused") + " \"" + ExtractFileName(file_name) + "\"\n" + cause);
}

bool TEmulatorDocument::Open(const std::string& file_name, int importer_index) {
  if (importer_index < 0) importer_index = RecogniseFile(file_name, CurrentMachine.get());
  if (importer_index < 0 || importer_index >= Importers().Count()) {
    Emulator.Message("SError", "SFormatUndefined");
    return false;
  }
  const TImporterClass& importer_class = Importers().Item(importer_index);
  try {
    if (!importer_class.CanImport(*this)) {
      Emulator.Message("SError", "SFormatUndefined");
      return false;
    }
    auto importer = importer_class.Create(file_name);
    importer->Import(*this);
  } catch (const EAbort&) {
    throw;
  } catch (const EFirmwareMissing&) {
    throw;  // the file may be fine; the machine it needs cannot run
  } catch (const std::exception& e) {
    // The cause is named: a file too large, cut short, without a machine, …
    Refuse(file_name, e);
    return false;
  }
  NewDocument();
  FileName = file_name;
  Untitled = false;
  return true;
}

void TEmulatorDocument::Save(const std::string& file_name, int exporter_index) {
  if (exporter_index < 0) exporter_index = ExporterIndex;
  if (exporter_index < 0 || exporter_index >= Exporters().Count()) throw EEmulatorError("No exporter chosen");
  std::unique_ptr<TEmulatorExporter> exporter;
  try {
    exporter = Exporters().Item(exporter_index).Create(file_name);
  } catch (const EFileRefused& e) {
    // A read-only file is left alone; the user hears why.
    Log().Write("Not saved \"" + file_name + "\": " + e.what());
    Emulator.Message("SError", Emulator.Translate("SFileNotSaved") + " \"" + ExtractFileName(file_name) + "\"\n" +
                                   Emulator.Translate(e.Cause()));
    throw EAbort();
  }
  // The old file becomes the backup only once the new one is completely
  // written (the exporter's Commit), never by copying over the old backup.
  if (Emulator.Common.MakeBackupCopy) exporter->BackupExtension = ".BAK";
  ExporterIndex = exporter_index;
  FileName = file_name;
  Untitled = false;
  exporter->Export(*this);
}

void TEmulatorDocument::NewDocument() {
  Untitled = true;
  ExporterIndex = -1;
  FileName = Emulator.Common.ProgrammesFolder() + "Untitled.vx";
  Emulator.Tables.SelectedMonitor = 0;
}

TMachine* TEmulatorDocument::SwitchMachine(const std::string& class_name) {
  const TMachineClass* wanted = FindMachineClass(class_name);
  if (CurrentMachine && wanted && wanted->IsInstance(*CurrentMachine)) return CurrentMachine.get();
  RecreateMachine(Emulator.IndexOfClass(class_name));
  return CurrentMachine.get();
}

TMachine* TEmulatorDocument::SwitchMachineExact(const std::string& class_name) {
  if (CurrentMachine && SameText(CurrentMachine->ClassName(), class_name)) return CurrentMachine.get();
  RecreateMachine(Emulator.IndexOfClass(class_name));
  return CurrentMachine.get();
}

void TEmulatorDocument::ConfirmProgramFile(TSpecialOpenFile& window) { Emulator.Host.ConfirmProgramFile(window); }
