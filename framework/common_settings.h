#pragma once
// The program's own preferences (group "Common" of the settings file), the
// recent-file lists and window placements.
#include <cstdint>
#include <string>
#include <vector>

class TQrReader;
class TQrWriter;

// A list of names, most recent first, limited in length.
class TRecentList {
 public:
  // Moves an existing name (compared without case) or inserts it at the front,
  // then drops names from the end beyond the limit.
  void Add(const std::string& name, int limit);
  void Clear() { Names.clear(); }
  const std::vector<std::string>& Items() const { return Names; }
  void Load(TQrReader& reader, const char* group, int limit);
  void Save(TQrWriter& writer, const char* group) const;

 private:
  std::vector<std::string> Names;
};

struct TCommonSettings {
  static constexpr int MaxRecentLimit = 64;

  std::string Language;  // file name of the chosen language file
  std::string Machine;   // description file of the current machine
  bool BilinearFiltering = false;
  bool SmoothSegments = false;
  bool ShowTipsAtStartup = false;
  int32_t LastTip = 0;
  bool ExitConfirmation = true;
  bool MakeBackupCopy = true;
  bool ResetConfirmation = true;
  bool FullScreenConfirmation = true;
  bool GrabInputConfirmation = true;
  bool DefaultProgrammesDirectory = true;
  std::string CustomProgrammesDirectory;  // defaults to the home root's "Programmes/"
  bool DefaultFloppiesDirectory = true;
  std::string CustomFloppiesDirectory;
  bool HighPriority = false;
  bool Multithread = false;
  int32_t MaxRecentFiles = 4;
  int32_t MaxRecentFolders = 4;
  TRecentList RecentFiles;
  TRecentList RecentFolders;
  bool FitToNearest = false;
  int32_t Proportion = 0;  // 0 picture's own, 1 four to three, 2 free
  bool ToolBarShow = true;
  bool StatusBarShow = true;
  std::string RomPath;  // extra firmware folders, colon-separated
  // Disk images the user inserted (full paths, links followed), most recent
  // first: documents naming them attach them writable.
  static constexpr int MaxInsertedDiskImages = 256;
  TRecentList InsertedDiskImages;

  TCommonSettings();
  // Reads group "Common" with the current values as defaults; custom folders
  // are taken only when they exist; limits and "Proportion" are clamped.
  void Load(TQrReader& reader);
  void Save(TQrWriter& writer) const;

  void AddRecentFile(const std::string& name);    // also adds its folder
  void AddRecentFolder(const std::string& name);
  std::string ProgrammesFolder() const;
  std::string FloppiesFolder() const;
  // A disk image in the Floppies folder (links followed) or inserted before.
  bool DiskImageTrusted(const std::string& file_name) const;
  void AddInsertedDiskImage(const std::string& file_name);
};

// A window's position and size in the settings file.
struct TWindowPlacement {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  int32_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
  bool Visible = true;
  int32_t NormalLeft = 0, NormalTop = 0, NormalRight = 0, NormalBottom = 0;

  void Load(TQrReader& reader);  // current values are the defaults
  void Save(TQrWriter& writer) const;
};
