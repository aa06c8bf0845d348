#include "framework/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/errors.h"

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

TSafeFileStream::TSafeFileStream(const std::string& path) : Target(path) {
  std::string pattern = path + ".tmp-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) throw EEmulatorError(ErrorText("Cannot create file", path));
  fchmod(fd, 0644);
  File = fdopen(fd, "w+b");
  if (!File) {
    ::close(fd);
    unlink(pattern.c_str());
    throw EEmulatorError(ErrorText("Cannot create file", path));
  }
  FilePath = pattern;
}

TSafeFileStream::~TSafeFileStream() {
  if (!Committed) {
    Close();
    unlink(FilePath.c_str());
  }
}

void TSafeFileStream::Commit() {
  if (Committed) return;  // the file is in place already
  bool ok = std::fflush(File) == 0 && fsync(fileno(File)) == 0;
  ok = std::fclose(File) == 0 && ok;
  File = nullptr;
  if (!ok || std::rename(FilePath.c_str(), Target.c_str()) != 0) {
    std::string message = ErrorText("Cannot write file", Target);
    unlink(FilePath.c_str());
    Committed = true;
    throw EEmulatorError(message);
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
