#pragma once
// The document: the current machine, the file it came from and the
// exporter of its last save. Documents are state streams holding the
// machine's class, its description file and its whole state.
#include <exception>
#include <memory>
#include <string>

#include "framework/file_formats.h"
#include "framework/machine.h"

class TEmulator;
class TMachine;
class TQrTextReader;
class TQrWriter;

class TEmulatorDocument : public TDocumentContext {
 public:
  explicit TEmulatorDocument(TEmulator& emulator) : Emulator(emulator) {}
  ~TEmulatorDocument() override;

  // Builds the machine of a catalogue entry. The new machine is built before
  // the old one goes, so a failure leaves the old machine in place.
  void RecreateMachine(int index);
  void SaveTo(TQrWriter& writer);
  // Builds the document's machine and loads its state; refuses a document
  // without the machine's groups before the current machine is touched.
  void LoadFrom(TQrTextReader& reader);
  // Opens a file with the importer of that registry index, or by recognition
  // for -1. Reports "SFormatUndefined" for a file no importer takes, and the
  // cause for one its importer refuses, and returns false; the machine stays.
  bool Open(const std::string& file_name, int importer_index);
  // Saves with the exporter of that registry index (-1: the last one used),
  // keeping the replaced file as ".BAK" when asked to. A read-only file is
  // refused with a message and a silent abort.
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
  // Tells the user that the file was not opened and why.
  void Refuse(const std::string& file_name, const std::exception& error);
  TEmulator& Emulator;
  std::unique_ptr<TMachine> CurrentMachine;
};
