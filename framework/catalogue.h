#pragma once
// The machine catalogue: one entry per description file found under the
// "Machines" folder whose class is registered, in the order found.
#include <functional>
#include <string>
#include <vector>

// Walks a folder tree: the files of a folder first, then its subfolders.
// Entries are taken in name order so the catalogue is the same on every host.
class TQuorinScanner {
 public:
  std::string Mask = "*.*";
  bool Recursive = true;
  std::function<void(const std::string& path)> OnFile;
  std::function<void(const std::string& path)> OnDirectory;
  void Scan(const std::string& folder);  // folder ends with "/"
};

struct TMachineInfo {
  std::string FileName;  // relative to the Machines folder, with subfolders
  std::string Name;
  std::string Type;
  std::string Note;
  std::string Photographer;
  std::string Class;
  std::string Category;
  std::string Caption = "SControlPanelFormCaption";
  std::string Manufacturer = "SManufacturerUnknown";
  std::string Year = "SYearUnknown";
  std::string SimilarTo;
  std::string InfoFileName;
};

class TMachineInfoList {
 public:
  // Clears the list and adds every readable description of a registered class.
  // Unreadable files and files with a wrong header are skipped with a log line.
  // Descriptions of the test category are left out unless TestMachinesListed().
  void LoadFromFolder(const std::string& folder, const std::string& mask = "*.cfg");
  int Add();
  void Delete(int index);
  void Clear() { Items_.clear(); }
  int Count() const { return static_cast<int>(Items_.size()); }
  TMachineInfo& Items(int index) { return Items_.at(size_t(index)); }
  const TMachineInfo& Items(int index) const { return Items_.at(size_t(index)); }
  // By file name first, then (when given) by class name; both without case.
  int IndexOf(const std::string& file_name, const std::string& class_name) const;
  const std::string& Folder() const { return RootFolder; }

 private:
  std::vector<TMachineInfo> Items_;
  std::string RootFolder;
};

// Reads an entry's texts from a parsed description (its top-level strings).
class TQrReader;
void ReadMachineInfo(TQrReader& reader, TMachineInfo& info);

// The firmware-free test computer (category "STestCategory") is for tests and
// is listed only when the environment says VARNIX_TEST_MACHINES=1.
bool TestMachinesListed();
bool IsTestMachine(const TMachineInfo& info);
