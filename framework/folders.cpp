/*
 * Resolves the program's folders on Linux and offers path helpers. Each root is looked up afresh
 * on every call: an override set by a setter wins, then an environment variable, then a default.
 * Every folder result ends with "/". File searches match names without regard to case, so stored
 * names that differ in case or use "\" still resolve on a case-sensitive file system.
 */
#include "framework/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "framework/text_util.h"

namespace fs = std::filesystem;

#ifndef VARNIX_SHARE_DIR
#define VARNIX_SHARE_DIR "/usr/local/share/varnix"
#endif

TFolders& Folders() {
  static TFolders folders;
  return folders;
}

std::string IncludeTrailingSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

std::string NormalizeSeparators(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

static std::string ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, the current folder is used.
  if (ec) return "./";
  return IncludeTrailingSeparator(exe.parent_path().string());
}

std::string TFolders::DataRoot() const {
  if (!DataOverride.empty()) return IncludeTrailingSeparator(DataOverride);
  if (const char* env = std::getenv("VARNIX_DATA"); env && *env) return IncludeTrailingSeparator(env);
  std::error_code ec;
  std::string beside = ExecutableFolder() + "data/";
  // The folder beside the executable is chosen only if it holds a Machines folder. If neither
  // candidate has one, the beside path is returned anyway.
  if (fs::is_directory(beside + "Machines", ec)) return beside;
  if (fs::is_directory(std::string(VARNIX_SHARE_DIR) + "/Machines", ec))
    return IncludeTrailingSeparator(VARNIX_SHARE_DIR);
  return beside;
}

std::string TFolders::HomeRoot() const {
  if (!HomeOverride.empty()) return IncludeTrailingSeparator(HomeOverride);
  if (const char* env = std::getenv("VARNIX_HOME"); env && *env) return IncludeTrailingSeparator(env);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return IncludeTrailingSeparator(xdg) + "varnix/";
  const char* home = std::getenv("HOME");
  // Example: HOME=/home/u with no overrides gives "/home/u/.local/share/varnix/". Without HOME,
  // the path is relative to the current folder.
  return IncludeTrailingSeparator(home && *home ? home : ".") + ".local/share/varnix/";
}

std::vector<std::string> TFolders::RomSearchPath() const {
  std::vector<std::string> folders;
  auto add = [&](const std::string& list) {
    for (auto& part : Split(list, ':'))
      if (!part.empty()) folders.push_back(IncludeTrailingSeparator(part));
  };
  // The order of the list is the search priority. Empty parts, as in "a::b", are dropped, and
  // duplicates are kept.
  if (!RomPathOverride.empty()) add(RomPathOverride);
  if (const char* env = std::getenv("VARNIX_ROM_PATH"); env && *env) add(env);
  add(RomPathSetting);
  add(SystemRomFolder);
  return folders;
}

void TFolders::CreateHomeFolders() const {
  std::error_code ec;
  // Failures are collected in the error code and not reported.
  for (const std::string& folder : {HomeRoot(), ProgrammesFolder(), FloppiesFolder(), CapturedFolder()})
    fs::create_directories(folder, ec);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::string FindPathNoCase(const std::string& raw) {
  std::string path = NormalizeSeparators(raw);
  if (path.empty()) return {};
  std::error_code ec;
  // An exact match skips the scan component by component.
  if (fs::exists(path, ec)) return path;
  fs::path p(path);
  fs::path built = p.is_absolute() ? fs::path("/") : fs::path(".");
  for (const auto& part : p.relative_path()) {
    std::string name = part.string();
    if (name.empty() || name == ".") continue;
    fs::path exact = built / part;
    // ".." is taken literally, since a directory listing does not show it.
    if (name == ".." || fs::exists(exact, ec)) {
      built = exact;
    } else {
      bool found = false;
      // A directory that cannot be listed ends the scan with found false, so the whole lookup
      // fails.
      for (auto it = fs::directory_iterator(built, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (SameText(it->path().filename().string(), name)) {
          built = it->path();
          found = true;
          break;
        }
      }
      if (!found) return {};
    }
  }
  std::string out = built.string();
  // A relative result drops the "./" prefix added by the starting point.
  if (!p.is_absolute() && out.rfind("./", 0) == 0) out = out.substr(2);
  return out;
}

std::string FindFileInFolders(const std::string& name, const std::vector<std::string>& folders) {
  std::string wanted = ExtractFileName(NormalizeSeparators(name));
  std::error_code ec;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(folder, ec)) continue;
    // A direct hit in the folder is tried before walking its subfolders. The walk returns the
    // first match in the order the file system lists entries.
    std::string direct = FindPathNoCase(folder + wanted);
    if (FileExists(direct)) return direct;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && SameText(it->path().filename().string(), wanted)) return it->path().string();
    }
  }
  return {};
}

std::string ExtractFileDir(const std::string& raw) {
  std::string path = NormalizeSeparators(raw);
  size_t at = path.rfind('/');
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& raw) {
  std::string path = NormalizeSeparators(raw);
  size_t at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileExt(const std::string& path) {
  std::string name = ExtractFileName(path);
  size_t at = name.rfind('.');
  return at == std::string::npos ? std::string() : name.substr(at);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string name = ExtractFileName(path);
  size_t at = name.rfind('.');
  // Only the last dot of the file name counts; dots in folder names are ignored. Example: "a.b/c"
  // with ".z" gives "a.b/c.z", and "x.tar.gz" gives "x.tar.z".
  std::string stem = at == std::string::npos ? path : path.substr(0, path.size() - (name.size() - at));
  return stem + ext;
}
