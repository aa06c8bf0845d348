/*
 * Registration objects add each format's functions to one of two rank-ordered lists, held as
 * function-local statics. Recognition walks the importer list in that order. It matches the file's
 * extension against each filter's patterns, then runs that importer's Accept test on a freshly
 * opened stream. The importer and exporter bases open their streams on construction; the exporter
 * writes through a safe stream that Commit puts in place. The confirmation window collects
 * labelled information lines and returns the host's answer as load and run flags.
 */
#include "framework/file_formats.h"

#include <algorithm>

#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/text_util.h"

TEmulatorImporter::TEmulatorImporter(const std::string& file_name) {
  Name = file_name;
  File = std::make_unique<TFileStream>(file_name, TFileStream::TMode::Read);
}

TEmulatorExporter::TEmulatorExporter(const std::string& file_name) {
  Name = file_name;
  File = std::make_unique<TSafeFileStream>(file_name);
}

void TEmulatorExporter::Commit() { static_cast<TSafeFileStream&>(*File).Commit(BackupExtension); }

template <class T>
void TFormatList<T>::Add(const T& item) {
  // upper_bound finds the first item of strictly higher rank, so the new item goes after all items
  // of its own rank.
  auto at = std::upper_bound(Items.begin(), Items.end(), item.Rank,
                             [](int rank, const T& existing) { return rank < existing.Rank; });
  Items.insert(at, item);
}

template <class T>
bool TFormatList<T>::DerivesFrom(const T& item, const std::string& class_name) const {
  // Follow the base names through the registered classes.
  std::string current = item.ClassName;
  // The guard caps the walk at 64 steps, so a cycle of base names cannot loop forever. A class
  // missing from the list ends the walk with an empty base.
  for (int guard = 0; guard < 64 && !current.empty(); ++guard) {
    if (current == class_name) return true;
    auto it = std::find_if(Items.begin(), Items.end(), [&](const T& c) { return c.ClassName == current; });
    std::string base = it != Items.end() ? it->BaseName : std::string();
    if (base == class_name) return true;
    current = base;
  }
  return false;
}

template <class T>
void TFormatList<T>::RemoveDescendants(const std::string& class_name) {
  // All flags are computed before erasing, because DerivesFrom looks bases up in the list.
  // Removing a base first would hide its descendants.
  std::vector<bool> remove(Items.size());
  for (size_t i = Items.size(); i-- > 0;) remove[i] = DerivesFrom(Items[i], class_name);
  for (size_t i = Items.size(); i-- > 0;)
    if (remove[i]) Items.erase(Items.begin() + long(i));
}

template <class T>
int TFormatList<T>::IndexOf(const std::string& class_name) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].ClassName == class_name) return int(i);
  return -1;
}

template class TFormatList<TImporterClass>;
template class TFormatList<TExporterClass>;

TImporters& Importers() {
  static TImporters list;
  return list;
}

TExporters& Exporters() {
  static TExporters list;
  return list;
}

TFileFilter ImporterFilter(const TImporterClass& importer, const TMachine* machine) {
  return importer.GetMachineFilter ? importer.GetMachineFilter(machine) : importer.GetFilter();
}

std::string FilterText(const TFileFilter& filter) { return Translate(filter.Identifier) + " " + filter.Mask; }

std::vector<std::string> FilterExtensions(const TFileFilter& filter) {
  std::vector<std::string> extensions;
  size_t bar = filter.Mask.find('|');
  if (bar == std::string::npos) return extensions;
  // Example: the mask "(*.sna)|*.sna;*.snp" yields ".sna" and ".snp"; a mask without "|" yields
  // none.
  for (const std::string& pattern : Split(filter.Mask.substr(bar + 1), ';'))
    if (!pattern.empty()) extensions.push_back(pattern.substr(1));
  return extensions;
}

bool AcceptFile(const TImporterClass& importer, const std::string& file_name) {
  try {
    TFileStream file(file_name, TFileStream::TMode::Read);
    return importer.Accept(file);
  } catch (const std::exception&) {
    return false;
  }
}

int RecogniseFile(const std::string& file_name, const TMachine* machine) {
  std::string extension = ExtractFileExt(file_name);
  for (int i = 0; i < Importers().Count(); ++i) {
    const TImporterClass& importer = Importers().Item(i);
    for (const std::string& pattern : FilterExtensions(ImporterFilter(importer, machine))) {
      if (!SameText(pattern, extension)) continue;
      if (AcceptFile(importer, file_name)) return i;
      // Only the first matching pattern's test counts; on rejection the loop moves on to the next
      // importer.
      break;  // the importer has had its say
    }
  }
  return -1;
}

void TSpecialOpenFile::AddFileInfo(const std::string& file_name) {
  AddInfo("SLabelFilePath", ExtractFileDir(file_name));
  AddInfo("SLabelFileName", ExtractFileName(file_name));
}

void TSpecialOpenFile::AddInfo(const std::string& label, const std::string& text) {
  for (auto& line : Lines)
    if (!line.Label.empty() && line.Label == label) {
      line.Values.push_back(text);
      return;
    }
  Lines.push_back({label, {text}});
}

std::pair<bool, bool> TSpecialOpenFile::Execute(TDocumentContext& context) {
  Answer = TAnswer::None;
  context.ConfirmProgramFile(*this);
  return {LoadRequested(), RunRequested()};
}

std::string TSpecialOpenFile::Address(unsigned value) { return "$" + IntToHex(value & 0xFFFF, 4); }
