#include "framework/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/errors.h"
#include "framework/folders.h"

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EReadError();
}

std::vector<uint8_t> TStream::ReadAll() {
  int64_t left = Remaining();
  std::vector<uint8_t> data(left > 0 ? static_cast<size_t>(left) : 0);
  if (!data.empty()) data.resize(Read(data.data(), data.size()));
  return data;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  size_t left = Pos < Data.size() ? Data.size() - Pos : 0;
  if (count > left) count = left;
  if (count) std::memcpy(buffer, Data.data() + Pos, count);
  Pos += count;
  return count;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (Pos + count > Data.size()) Data.resize(Pos + count);
  if (count) std::memcpy(Data.data() + Pos, buffer, count);
  Pos += count;
}

void TMemoryStream::Seek(int64_t position) {
  Pos = position < 0 ? 0 : static_cast<size_t>(position);
}

static std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}

TFileStream::TFileStream(const std::string& path, TMode mode) : FilePath(path) {
  const char* how = mode == TMode::Read ? "rb" : mode == TMode::Create ? "wb" : "r+b";
  File = std::fopen(path.c_str(), how);
  if (!File && mode == TMode::ReadWrite) File = std::fopen(path.c_str(), "w+b");
  if (!File) throw EEmulatorError(ErrorText("Cannot open file", path));
}

TFileStream::~TFileStream() { Close(); }

void TFileStream::Close() {
  if (File) std::fclose(File);
  File = nullptr;
}

size_t TFileStream::Read(void* buffer, size_t count) {
  return count ? std::fread(buffer, 1, count, File) : 0;
}

void TFileStream::Write(const void* buffer, size_t count) {
  if (count && std::fwrite(buffer, 1, count, File) != count)
    throw EEmulatorError(ErrorText("Cannot write file", FilePath));
}

int64_t TFileStream::Position() const { return ftello(File); }

void TFileStream::Seek(int64_t position) { fseeko(File, position, SEEK_SET); }

int64_t TFileStream::Size() const {
  off_t here = ftello(File);
  fseeko(File, 0, SEEK_END);
  off_t size = ftello(File);
  fseeko(File, here, SEEK_SET);
  return size;
}

void TFileStream::Truncate() {
  std::fflush(File);
  if (ftruncate(fileno(File), ftello(File)) != 0)
    throw EEmulatorError(ErrorText("Cannot truncate file", FilePath));
}

namespace {

// The permissions a new file gets: what the umask leaves of 0666. The umask
// is read from the process status, so no other thread sees it changed.
mode_t NewFileMode() {
  mode_t mask = 022;
  bool found = false;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (!found && std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "Umask:", 6) == 0) found = std::sscanf(line + 6, "%o", &mask) == 1;
    std::fclose(status);
  }
  if (!found) {
    mask = umask(022);
    umask(mask);
  }
  return 0666 & ~mask & 07777;
}

// Follows symbolic links to the file they finally name (which need not exist).
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(size_t(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return path;
    link.resize(size_t(n));
    if (!link.empty() && link[0] == '/') {
      path = link;
    } else {
      size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
    }
  }
  errno = ELOOP;
  throw EEmulatorError(ErrorText("Cannot write file", path));
}

bool WritePermitted(const struct stat& info, const std::string& path) {
  // Write bits are looked at too: a user who may override them (root) is
  // still kept from replacing a file marked read-only.
  return access(path.c_str(), W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

}  // namespace

TSafeFileStream::TSafeFileStream(const std::string& path) : Target(FollowLinks(path)) {
  struct stat old {};
  const bool replaces = stat(Target.c_str(), &old) == 0;
  if (replaces && S_ISREG(old.st_mode) && !WritePermitted(old, Target))
    throw EFileRefused("SErrorFileReadOnly", "Read-only file not replaced: \"" + Target + "\"");
  std::string pattern = Target + ".tmp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw EEmulatorError(ErrorText("Cannot create file", Target));
  if (replaces && S_ISREG(old.st_mode)) {
    // Owner first: changing it may clear the set-id bits the mode then restores.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only the owner's own groups or root may give a file away; the mode is what matters.
    }
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, NewFileMode());
  }
  File = fdopen(fd, "w+b");
  if (!File) {
    ::close(fd);
    unlink(pattern.c_str());
    throw EEmulatorError(ErrorText("Cannot create file", Target));
  }
  FilePath = pattern;
}

TSafeFileStream::~TSafeFileStream() {
  if (!Committed) {
    Close();
    unlink(FilePath.c_str());
  }
}

// Makes the current target the backup: a hard link under a temporary name
// renamed over the old backup, so the old backup goes only when the new one
// is in place. Where hard links are impossible the target is renamed (true
// then: the target is gone until the new file takes its name).
static bool KeepBackup(const std::string& target, const std::string& backup) {
  struct stat info {};
  if (backup.empty() || backup == target || lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  static unsigned counter = 0;
  const std::string link_name = backup + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  if (link(target.c_str(), link_name.c_str()) == 0) {
    if (std::rename(link_name.c_str(), backup.c_str()) == 0) return false;
    std::string message = ErrorText("Cannot write file", backup);
    unlink(link_name.c_str());
    throw EEmulatorError(message);
  }
  if (std::rename(target.c_str(), backup.c_str()) != 0) throw EEmulatorError(ErrorText("Cannot write file", backup));
  return true;
}

void TSafeFileStream::Commit(const std::string& backup_extension) {
  if (Committed) return;  // the file is in place already
  bool ok = std::fflush(File) == 0 && fsync(fileno(File)) == 0;
  ok = std::fclose(File) == 0 && ok;
  File = nullptr;
  const std::string backup = backup_extension.empty() ? std::string() : ChangeFileExt(Target, backup_extension);
  bool moved = false;
  try {
    if (!ok) throw EEmulatorError(ErrorText("Cannot write file", Target));
    moved = KeepBackup(Target, backup);
    if (std::rename(FilePath.c_str(), Target.c_str()) != 0) throw EEmulatorError(ErrorText("Cannot write file", Target));
  } catch (...) {
    if (moved) std::rename(backup.c_str(), Target.c_str());  // the old file goes back to its name
    unlink(FilePath.c_str());
    Committed = true;
    throw;
  }
  Committed = true;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  TFileStream file(path, TFileStream::TMode::Read);
  return file.ReadAll();
}

void WriteWholeFile(const std::string& path, const void* data, size_t size) {
  TSafeFileStream file(path);
  file.Write(data, size);
  file.Commit();
}
