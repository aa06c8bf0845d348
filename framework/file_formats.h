#pragma once
// Importers and exporters: one small class per file format, registered in
// two ordered lists whose order decides recognition and the dialog entries.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/stream.h"

class TMachine;
class TSpecialOpenFile;

// What a format may ask of the document it loads into or saves from.
class TDocumentContext {
 public:
  virtual ~TDocumentContext() = default;
  virtual TMachine* Machine() = 0;
  // Switches to the first catalogue entry of the class (when the current
  // machine is not of it) and returns the machine; throws when there is none.
  virtual TMachine* SwitchMachine(const std::string& class_name) = 0;
  // As SwitchMachine, but a machine of a derived class is replaced too:
  // snapshots need the very model they were taken on.
  virtual TMachine* SwitchMachineExact(const std::string& class_name) { return SwitchMachine(class_name); }
  // Shows the program-file confirmation window.
  virtual void ConfirmProgramFile(TSpecialOpenFile& window) = 0;
};

struct TFileFilter {
  std::string Identifier;  // language identifier of the description
  std::string Mask;        // "(*.sna)|*.sna"
};

class TEmulatorFiler {
 public:
  virtual ~TEmulatorFiler() = default;
  const std::string& FileName() const { return Name; }
  TStream& Stream() { return *File; }

 protected:
  std::string Name;
  std::unique_ptr<TStream> File;
};

class TEmulatorImporter : public TEmulatorFiler {
 public:
  // Opens the file for reading.
  explicit TEmulatorImporter(const std::string& file_name);
  virtual void Import(TDocumentContext& context) = 0;
};

class TEmulatorExporter : public TEmulatorFiler {
 public:
  // Writes into a temporary file beside the target; the target is replaced
  // only when the export completes.
  explicit TEmulatorExporter(const std::string& file_name);
  virtual void Export(TDocumentContext& context) = 0;
  // Puts the written file in place (TSafeFileStream::Commit), keeping the
  // file it replaces as a backup when BackupExtension is set.
  void Commit();
  std::string BackupExtension;
};

// A registered format class: its class operations as plain functions.
struct TImporterClass {
  std::string ClassName;
  std::string BaseName;  // the class it derives from, for RemoveDescendants
  TFileFilter (*GetFilter)();
  bool (*Accept)(TStream& stream);
  bool (*CanImport)(TDocumentContext& context);
  std::unique_ptr<TEmulatorImporter> (*Create)(const std::string& file_name);
  int Rank;  // position in the fixed order of the format list
  // The filter for the current machine, for formats whose masks differ by
  // machine (the RK tape images); null: GetFilter serves every machine.
  TFileFilter (*GetMachineFilter)(const TMachine* machine) = nullptr;
  // The machine class a file was made for, as its header names it (a
  // snapshot's model); null for formats that do not say, empty when unknown.
  std::string (*MachineClassOf)(TStream& stream) = nullptr;
};

struct TExporterClass {
  std::string ClassName;
  std::string BaseName;
  TFileFilter (*GetFilter)();
  bool (*CanExport)(TDocumentContext& context);
  std::unique_ptr<TEmulatorExporter> (*Create)(const std::string& file_name);
  int Rank;
};

// The fixed order of the formats in the open and save lists.
enum TImporterRank {
  RankMainImporter = 1, RankLVT, RankMultiLVT, RankSAV, RankT3, RankTapeWAV, RankNES, RankPRGCHR, RankC64PRG, RankCOL,
  RankBMS, RankBIN, RankBINBKRead, RankMEM, RankMSF, RankAgatB, RankB2M, RankVEC, RankVE0, RankMON,
  RankCPUI80, RankRSSImport, RankRK, RankPKI, RankSPImport, RankSCRImport, RankZ80, RankSNAImport
};
enum TExporterRank {
  RankMainBinaryExporter = 1, RankMainTextExporter, RankSAVExport, RankT3Export, RankMEMExport, RankRSSExport,
  RankSPExport, RankSCRExport, RankSNAExport
};

template <class T>
class TFormatList {
 public:
  void Add(const T& item);  // keeps the list ordered by rank, equal ranks in arrival order
  // Removes, scanning from the end, the class and every class derived from it.
  void RemoveDescendants(const std::string& class_name);
  int Count() const { return static_cast<int>(Items.size()); }
  const T& Item(int index) const { return Items.at(size_t(index)); }
  int IndexOf(const std::string& class_name) const;
  const std::vector<T>& All() const { return Items; }

 private:
  bool DerivesFrom(const T& item, const std::string& class_name) const;
  std::vector<T> Items;
};

using TImporters = TFormatList<TImporterClass>;
using TExporters = TFormatList<TExporterClass>;
TImporters& Importers();
TExporters& Exporters();

// The importer's filter as offered while that machine runs (null: none).
TFileFilter ImporterFilter(const TImporterClass& importer, const TMachine* machine);
// The translated description, a blank and the mask text.
std::string FilterText(const TFileFilter& filter);
// The patterns after "|", each without its first character: ".sna", ".rk".
std::vector<std::string> FilterExtensions(const TFileFilter& filter);
// The first importer whose pattern (as offered for the machine) matches the
// file's extension and whose test accepts the file; -1 when none does.
// Unreadable files are not accepted.
int RecogniseFile(const std::string& file_name, const TMachine* machine = nullptr);
bool AcceptFile(const TImporterClass& importer, const std::string& file_name);

// Registration from a format's source file:
//   static TImporterRegistration<TEmulatorSNAImporter> Reg(RankSNAImport, "TEmulatorSNAImporter");
// T provides static GetFilter(), Accept(TStream&), CanImport(TDocumentContext&)
// and a constructor from the file name; optionally a static
// GetFilterFor(const TMachine*) when its masks differ by machine, and a static
// MachineClassOf(TStream&).
template <class T>
struct TImporterRegistration {
  TImporterRegistration(int rank, const char* name, const char* base = "TEmulatorImporter") : Name(name) {
    TImporterClass item{name, base, &T::GetFilter, &T::Accept, &T::CanImport,
                        [](const std::string& f) -> std::unique_ptr<TEmulatorImporter> { return std::make_unique<T>(f); },
                        rank};
    if constexpr (requires(const TMachine* m) { T::GetFilterFor(m); }) item.GetMachineFilter = &T::GetFilterFor;
    if constexpr (requires(TStream& stream) { T::MachineClassOf(stream); }) item.MachineClassOf = &T::MachineClassOf;
    Importers().Add(item);
  }
  ~TImporterRegistration() { Importers().RemoveDescendants(Name); }
  std::string Name;
};

template <class T>
struct TExporterRegistration {
  TExporterRegistration(int rank, const char* name, const char* base = "TEmulatorExporter") : Name(name) {
    Exporters().Add({name, base, &T::GetFilter, &T::CanExport,
                     [](const std::string& f) -> std::unique_ptr<TEmulatorExporter> { return std::make_unique<T>(f); },
                     rank});
  }
  ~TExporterRegistration() { Exporters().RemoveDescendants(Name); }
  std::string Name;
};

// The program-file confirmation window's content and answer; the host shows it.
class TSpecialOpenFile {
 public:
  struct TLine {
    std::string Label;  // language identifier; empty for a separator
    std::vector<std::string> Values;
  };
  void AddFileInfo(const std::string& file_name);
  void AddInfo(const std::string& label, const std::string& text);
  void AddSeparator() { Lines.push_back({}); }
  const std::vector<TLine>& Items() const { return Lines; }

  enum class TAnswer { None, Load, LoadAndRun };
  TAnswer Answer = TAnswer::None;
  bool LoadRequested() const { return Answer != TAnswer::None; }
  bool RunRequested() const { return Answer == TAnswer::LoadAndRun; }
  // Shows the window through the context and returns (load, run).
  std::pair<bool, bool> Execute(TDocumentContext& context);

  // "$" and four upper-case hexadecimal digits, as the information lines show addresses.
  static std::string Address(unsigned value);

 private:
  std::vector<TLine> Lines;
};
