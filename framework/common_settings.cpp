/*
 * Reads and writes the program's preferences as group "Common", with each recent list as a nested
 * group of keys numbered from 1. Load passes each field's current value as the default, so a
 * missing key keeps what the constructor or an earlier load set. Save writes the same keys in the
 * same order. The folder getters choose between the default folders and the custom ones. A disk
 * image is accepted by its resolved path, either inside the Floppies folder or on the list of
 * images inserted before.
 */
#include "framework/common_settings.h"

#include <algorithm>
#include <filesystem>

#include "framework/folders.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

// The new spelling replaces the old one. For example, ["a","b"] with Add("B", 2) becomes
// ["B","a"]. A negative limit counts as 0 and empties the list.
void TRecentList::Add(const std::string& name, int limit) {
  auto it = std::find_if(Names.begin(), Names.end(), [&](const std::string& n) { return SameText(n, name); });
  if (it != Names.end()) Names.erase(it);
  Names.insert(Names.begin(), name);
  while (static_cast<int>(Names.size()) > std::max(limit, 0)) Names.pop_back();
}

// Reads keys "1" to limit. Empty or missing keys are skipped, so gaps close up; keys beyond the
// limit are not read. A limit of 0 reads nothing but still opens and closes the group.
void TRecentList::Load(TQrReader& reader, const char* group, int limit) {
  Names.clear();
  reader.BeginGroup(group);
  for (int i = 1; i <= limit; ++i) {
    std::string name = reader.ReadString(std::to_string(i), "");
    if (!name.empty()) Names.push_back(name);
  }
  reader.EndGroup(group);
}

void TRecentList::Save(TQrWriter& writer, const char* group) const {
  writer.BeginGroup(group);
  // Numbering starts at 1 to match the keys Load reads.
  for (size_t i = 0; i < Names.size(); ++i) writer.WriteString(std::to_string(i + 1), Names[i]);
  writer.EndGroup(group);
}

// The custom folders start as the default folders, so Load always has an existing fallback for
// them.
TCommonSettings::TCommonSettings()
    : CustomProgrammesDirectory(Folders().ProgrammesFolder()), CustomFloppiesDirectory(Folders().FloppiesFolder()) {}

static std::string ExistingFolder(const std::string& value, const std::string& previous) {
  std::error_code ec;
  // A stored folder that is empty or no longer a directory is dropped in favour of the previous
  // value. A kept folder gets a trailing separator.
  if (value.empty() || !std::filesystem::is_directory(value, ec)) return previous;
  return IncludeTrailingSeparator(value);
}

void TCommonSettings::Load(TQrReader& r) {
  r.BeginGroup("Common");
  Language = r.ReadString("Language", Language);
  Machine = r.ReadString("Machine", Machine);
  BilinearFiltering = r.ReadBoolean("BilinearFiltering", BilinearFiltering);
  SmoothSegments = r.ReadBoolean("SmoothSegments", SmoothSegments);
  ShowTipsAtStartup = r.ReadBoolean("ShowTipsAtStartup", ShowTipsAtStartup);
  LastTip = r.ReadInteger("LastTip", LastTip);
  ExitConfirmation = r.ReadBoolean("ExitConfirmation", ExitConfirmation);
  MakeBackupCopy = r.ReadBoolean("MakeBackupCopy", MakeBackupCopy);
  ResetConfirmation = r.ReadBoolean("ResetConfirmation", ResetConfirmation);
  FullScreenConfirmation = r.ReadBoolean("FullScreenConfirmation", FullScreenConfirmation);
  GrabInputConfirmation = r.ReadBoolean("GrabInputConfirmation", GrabInputConfirmation);
  DefaultProgrammesDirectory = r.ReadBoolean("DefaultProgrammesDirectory", DefaultProgrammesDirectory);
  CustomProgrammesDirectory =
      ExistingFolder(r.ReadString("CustomProgrammesDirectory", CustomProgrammesDirectory), CustomProgrammesDirectory);
  DefaultFloppiesDirectory = r.ReadBoolean("DefaultFloppiesDirectory", DefaultFloppiesDirectory);
  CustomFloppiesDirectory =
      ExistingFolder(r.ReadString("CustomFloppiesDirectory", CustomFloppiesDirectory), CustomFloppiesDirectory);
  HighPriority = r.ReadBoolean("HighPriority", HighPriority);
  Multithread = r.ReadBoolean("Multithread", Multithread);
  // The limits are clamped before the lists are loaded, because Load uses them as key counts. For
  // example, a stored 1000 becomes 64 and -3 becomes 0.
  MaxRecentFiles = std::clamp(r.ReadInteger("MaxRecentFiles", MaxRecentFiles), 0, MaxRecentLimit);
  MaxRecentFolders = std::clamp(r.ReadInteger("MaxRecentFolders", MaxRecentFolders), 0, MaxRecentLimit);
  RecentFiles.Load(r, "RecentFiles", MaxRecentFiles);
  RecentFolders.Load(r, "RecentFolders", MaxRecentFolders);
  FitToNearest = r.ReadBoolean("FitToNearest", FitToNearest);
  // The value is forced into 0 to 2, so a stored 5 is read as 2.
  Proportion = std::clamp(r.ReadInteger("Proportion", Proportion), 0, 2);
  ToolBarShow = r.ReadBoolean("ToolBarShow", ToolBarShow);
  StatusBarShow = r.ReadBoolean("StatusBarShow", StatusBarShow);
  RomPath = r.ReadString("RomPath", RomPath);
  // Up to MaxInsertedDiskImages entries are read, whatever the recent limits are.
  InsertedDiskImages.Load(r, "InsertedDiskImages", MaxInsertedDiskImages);
  r.EndGroup("Common");
}

void TCommonSettings::Save(TQrWriter& w) const {
  w.BeginGroup("Common");
  w.WriteString("Language", Language);
  w.WriteString("Machine", Machine);
  w.WriteBoolean("BilinearFiltering", BilinearFiltering);
  w.WriteBoolean("SmoothSegments", SmoothSegments);
  w.WriteBoolean("ShowTipsAtStartup", ShowTipsAtStartup);
  w.WriteInteger("LastTip", LastTip);
  w.WriteBoolean("ExitConfirmation", ExitConfirmation);
  w.WriteBoolean("MakeBackupCopy", MakeBackupCopy);
  w.WriteBoolean("ResetConfirmation", ResetConfirmation);
  w.WriteBoolean("FullScreenConfirmation", FullScreenConfirmation);
  w.WriteBoolean("GrabInputConfirmation", GrabInputConfirmation);
  w.WriteBoolean("DefaultProgrammesDirectory", DefaultProgrammesDirectory);
  w.WriteString("CustomProgrammesDirectory", CustomProgrammesDirectory);
  w.WriteBoolean("DefaultFloppiesDirectory", DefaultFloppiesDirectory);
  w.WriteString("CustomFloppiesDirectory", CustomFloppiesDirectory);
  w.WriteBoolean("HighPriority", HighPriority);
  w.WriteBoolean("Multithread", Multithread);
  w.WriteInteger("MaxRecentFiles", MaxRecentFiles);
  w.WriteInteger("MaxRecentFolders", MaxRecentFolders);
  RecentFiles.Save(w, "RecentFiles");
  RecentFolders.Save(w, "RecentFolders");
  w.WriteBoolean("FitToNearest", FitToNearest);
  w.WriteInteger("Proportion", Proportion);
  w.WriteBoolean("ToolBarShow", ToolBarShow);
  w.WriteBoolean("StatusBarShow", StatusBarShow);
  w.WriteString("RomPath", RomPath);
  InsertedDiskImages.Save(w, "InsertedDiskImages");
  w.EndGroup("Common");
}

void TCommonSettings::AddRecentFile(const std::string& name) {
  RecentFiles.Add(name, MaxRecentFiles);
  // ExtractFileDir gives the file's folder, so opening a file also refreshes the recent-folder
  // list.
  AddRecentFolder(ExtractFileDir(name));
}

void TCommonSettings::AddRecentFolder(const std::string& name) { RecentFolders.Add(name, MaxRecentFolders); }

std::string TCommonSettings::ProgrammesFolder() const {
  return DefaultProgrammesDirectory ? Folders().ProgrammesFolder() : CustomProgrammesDirectory;
}

std::string TCommonSettings::FloppiesFolder() const {
  return DefaultFloppiesDirectory ? Folders().FloppiesFolder() : CustomFloppiesDirectory;
}

// The path with every symbolic link and "." or ".." resolved, so a name
// cannot reach outside a folder through a link; empty when that fails.
static std::string RealPath(const std::string& path) {
  std::error_code error;
  // weakly_canonical resolves links in the part of the path that exists and appends any part that
  // does not, so a file not yet created still resolves.
  std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
  return error ? std::string() : real.string();
}

bool TCommonSettings::DiskImageTrusted(const std::string& file_name) const {
  const std::string real = RealPath(file_name);
  if (real.empty()) return false;
  const std::string folder = RealPath(FloppiesFolder());
  // A prefix match alone is not enough: the name must be longer than the folder, and a separator
  // must follow the prefix unless the folder already ends with one. For example,
  // "/f/Floppies2/x.img" is not taken as inside "/f/Floppies".
  if (!folder.empty() && real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
      (folder.back() == '/' || real[folder.size()] == '/'))
    return true;
  // Exact names: on a case-sensitive file system "A.img" is not "a.img".
  const auto& names = InsertedDiskImages.Items();
  // The inserted list holds resolved paths, so the resolved name is looked up there.
  return std::find(names.begin(), names.end(), real) != names.end();
}

void TCommonSettings::AddInsertedDiskImage(const std::string& file_name) {
  const std::string real = RealPath(file_name);
  // A path that cannot be resolved is not recorded.
  if (!real.empty()) InsertedDiskImages.Add(real, MaxInsertedDiskImages);
}

// Reads its keys in whatever group the caller has opened; this method opens none itself.
void TWindowPlacement::Load(TQrReader& r) {
  Left = r.ReadInteger("Left", Left);
  Top = r.ReadInteger("Top", Top);
  Width = r.ReadInteger("Width", Width);
  Height = r.ReadInteger("Height", Height);
  WindowState = r.ReadInteger("WindowState", WindowState);
  Visible = r.ReadBoolean("Visible", Visible);
  NormalLeft = r.ReadInteger("NormalLeft", NormalLeft);
  NormalTop = r.ReadInteger("NormalTop", NormalTop);
  NormalRight = r.ReadInteger("NormalRight", NormalRight);
  NormalBottom = r.ReadInteger("NormalBottom", NormalBottom);
}

void TWindowPlacement::Save(TQrWriter& w) const {
  w.WriteInteger("Left", Left);
  w.WriteInteger("Top", Top);
  w.WriteInteger("Width", Width);
  w.WriteInteger("Height", Height);
  w.WriteInteger("WindowState", WindowState);
  w.WriteBoolean("Visible", Visible);
  w.WriteInteger("NormalLeft", NormalLeft);
  w.WriteInteger("NormalTop", NormalTop);
  w.WriteInteger("NormalRight", NormalRight);
  w.WriteInteger("NormalBottom", NormalBottom);
}
