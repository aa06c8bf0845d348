#pragma once
// Where the program's files live on Linux. The data root holds "Machines" and
// "Languages"; the home root holds the settings file, the automatic document,
// the debug log and the "Programmes", "Floppies" and "Captured" folders.
// Folder texts end with "/".
#include <string>
#include <vector>

class TFolders {
 public:
  // $VARNIX_DATA, else the installed share folder, else "data/" beside the executable.
  std::string DataRoot() const;
  // $VARNIX_HOME, else $XDG_DATA_HOME/varnix, else ~/.local/share/varnix.
  std::string HomeRoot() const;
  std::string MachinesFolder() const { return DataRoot() + "Machines/"; }
  std::string LanguagesFolder() const { return DataRoot() + "Languages/"; }
  std::string SettingsFile() const { return HomeRoot() + "Varnix.config"; }
  std::string AutosaveFile() const { return HomeRoot() + "Varnix.autosave"; }
  std::string LogFile() const { return HomeRoot() + "Debug.log"; }
  std::string ProgrammesFolder() const { return HomeRoot() + "Programmes/"; }
  std::string FloppiesFolder() const { return HomeRoot() + "Floppies/"; }
  std::string CapturedFolder() const { return HomeRoot() + "Captured/"; }

  // Firmware search folders: $VARNIX_ROM_PATH (colon-separated), then the
  // setting, then the system's folder of Spectrum ROMs (Debian's packages
  // opense-basic and spectrum-roms install there).
  std::vector<std::string> RomSearchPath() const;
  static constexpr const char* SystemRomFolder = "/usr/share/spectrum-roms/";

  // Overrides from the command line or tests; an empty text removes the override.
  void SetDataRoot(const std::string& folder) { DataOverride = folder; }
  void SetHomeRoot(const std::string& folder) { HomeOverride = folder; }
  void SetRomPath(const std::string& colon_separated) { RomPathOverride = colon_separated; }
  void SetRomPathSetting(const std::string& colon_separated) { RomPathSetting = colon_separated; }
  const std::string& RomPathSettingText() const { return RomPathSetting; }
  // Creates the home root and its folders when missing.
  void CreateHomeFolders() const;

 private:
  std::string DataOverride, HomeOverride, RomPathOverride, RomPathSetting;
};

TFolders& Folders();

// Adds a trailing "/" when missing.
std::string IncludeTrailingSeparator(const std::string& folder);
// Stored names may use "\" as separator; this turns them into "/".
std::string NormalizeSeparators(const std::string& path);
// Finds an existing file or folder whose name matches the path without
// regard to case, component by component; returns the path as it is on disk,
// or an empty text when there is none.
std::string FindPathNoCase(const std::string& path);
// Looks for a file by name (without case) in the folders, recursively.
std::string FindFileInFolders(const std::string& name, const std::vector<std::string>& folders);
std::string ExtractFileDir(const std::string& path);   // with trailing "/"
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);   // with the dot, e.g. ".sna"
std::string ChangeFileExt(const std::string& path, const std::string& ext);
bool FileExists(const std::string& path);
