#pragma once
// The document: the current machine, the file it came from and the
// exporter of its last save. Documents are state streams holding the
// machine's class, its description file and its whole state.
#include <memory>
#include <string>

#include "framework/file_formats.h"
#include "framework/machine.h"

class TEmulator;
class TMachine;
class TQrReader;
class TQrWriter;

class TEmulatorDocument : public TDocumentContext {
 public:
  explicit TEmulatorDocument(TEmulator& emulator) : Emulator(emulator) {}
  ~TEmulatorDocument() override;

  // Builds the machine of a catalogue entry. The new machine is built before
  // the old one goes, so a failure leaves the old machine in place.
  void RecreateMachine(int index);
  void SaveTo(TQrWriter& writer);
  void LoadFrom(TQrReader& reader);
  // Opens a file with the importer of that registry index, or by recognition
  // for -1. Reports "SFormatUndefined" and returns false when it cannot.
  bool Open(const std::string& file_name, int importer_index);
  // Saves with the exporter of that registry index (-1: the last one used),
  // keeping a ".BAK" copy of an existing file when asked to.
  void Save(const std::string& file_name, int exporter_index);
  void NewDocument();

  TMachine* Machine() override { return CurrentMachine.get(); }
  TMachine* SwitchMachine(const std::string& class_name) override;
  TMachine* SwitchMachineExact(const std::string& class_name) override;
  void ConfirmProgramFile(TSpecialOpenFile& window) override;

  bool Untitled = true;
  int ExporterIndex = -1;
  std::string FileName;
  std::string MachineFileName;

 private:
  TEmulator& Emulator;
  std::unique_ptr<TMachine> CurrentMachine;
};
