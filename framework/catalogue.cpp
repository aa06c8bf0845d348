/*
 * Builds the machine catalogue by walking a folder tree for description files. Each file is parsed
 * as a binary group stream, and an entry is kept only when its class is registered. The scanner
 * sorts each folder's files and subfolders by name and reports the files before descending.
 * ReadMachineInfo fills in an entry's texts with placeholder defaults. IndexOf finds an entry by
 * file name first and then by class, without case.
 */
#include "framework/catalogue.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "framework/debug_log.h"
#include "framework/folders.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/stream.h"
#include "framework/text_util.h"

namespace fs = std::filesystem;

// Only the exact value "1" lists the test machines; "true" or "yes" do not.
bool TestMachinesListed() {
  const char* listed = std::getenv("VARNIX_TEST_MACHINES");
  return listed && std::string(listed) == "1";
}

bool IsTestMachine(const TMachineInfo& info) {
  // Only the category's first segment, before any backslash, is compared, so "STestCategory\Sub"
  // counts too. When there is no backslash, find gives npos and substr takes the whole string.
  return SameText(info.Category.substr(0, info.Category.find('\\')), "STestCategory");
}

void TQuorinScanner::Scan(const std::string& folder) {
  std::error_code ec;
  std::vector<std::string> files, folders;
  // An error from opening or advancing the iterator ends this folder's walk quietly, leaving
  // whatever was already collected.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // FNM_CASEFOLD makes the mask match without case, so "*.cfg" also takes "A.CFG".
    if (it->is_directory(ec)) folders.push_back(name);
    else if (fnmatch(Mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (auto& name : files)
    if (OnFile) OnFile(folder + name);
  for (auto& name : folders) {
    if (OnDirectory) OnDirectory(folder + name);
    // Appending "/" keeps the rule that a folder ends with a separator, so plain concatenation
    // builds the paths.
    if (Recursive) Scan(folder + name + "/");
  }
}

void ReadMachineInfo(TQrReader& reader, TMachineInfo& info) {
  // An entry without a Name shows its file name.
  info.Name = reader.ReadString("Name", info.FileName);
  info.Class = reader.ReadString("Class", "");
  info.Type = reader.ReadString("Type", "");
  info.Note = reader.ReadString("Note", "");
  info.Category = reader.ReadString("Category", "");
  info.Manufacturer = reader.ReadString("Manufacturer", "");
  info.Year = reader.ReadString("Year", "");
  info.SimilarTo = reader.ReadString("SimilarTo", "");
  info.Photographer = reader.ReadString("Photographer", "");
  info.InfoFileName = reader.ReadString("InfoFileName", "");
  // Empty values become the placeholder keys, so a description that writes them empty still shows
  // a text. The Caption is always reset.
  if (info.Manufacturer.empty()) info.Manufacturer = "SManufacturerUnknown";
  if (info.Year.empty()) info.Year = "SYearUnknown";
  info.Caption = "SControlPanelFormCaption";
}

void TMachineInfoList::LoadFromFolder(const std::string& folder, const std::string& mask) {
  Clear();
  RootFolder = folder;
  TQuorinScanner scanner;
  scanner.Mask = mask;
  scanner.OnFile = [&](const std::string& path) {
    TMachineInfo info;
    // The folder prefix is cut off. For example, folder "M/" and path "M/sub/a.cfg" give
    // "sub/a.cfg".
    info.FileName = path.substr(folder.size());
    try {
      TMemoryStream data(ReadWholeFile(path));
      TQrGroupBinaryReader reader(&data);
      ReadMachineInfo(reader, info);
    } catch (const std::exception& e) {
      Log().Write("Skipped machine description " + path + ": " + e.what());
      return;
    }
    if (!FindMachineClass(info.Class)) return;
    if (IsTestMachine(info) && !TestMachinesListed()) return;
    Items_.push_back(std::move(info));
  };
  scanner.Scan(folder);
}

int TMachineInfoList::Add() {
  Items_.emplace_back();
  return Count() - 1;
}

void TMachineInfoList::Delete(int index) { Items_.erase(Items_.begin() + index); }

int TMachineInfoList::IndexOf(const std::string& file_name, const std::string& class_name) const {
  // Only the wanted name has its separators normalised. Within each pass the first match wins, and
  // a file-name match always beats a class match.
  std::string wanted = UpperCase(NormalizeSeparators(file_name));
  for (size_t i = 0; i < Items_.size(); ++i)
    if (UpperCase(Items_[i].FileName) == wanted) return int(i);
  if (!class_name.empty()) {
    std::string cls = UpperCase(class_name);
    for (size_t i = 0; i < Items_.size(); ++i)
      if (UpperCase(Items_[i].Class) == cls) return int(i);
  }
  return -1;
}
