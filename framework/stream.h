#pragma once
// Byte streams under the state readers and writers, importers and exporters.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes all bytes or throws EEmulatorError.
  virtual void Write(const void* buffer, size_t count) = 0;
  virtual int64_t Position() const = 0;
  virtual void Seek(int64_t position) = 0;
  virtual int64_t Size() const = 0;
  virtual void Truncate() = 0;  // cuts the stream at the current position

  // Reads exactly count bytes or throws EReadError.
  void ReadBuffer(void* buffer, size_t count);
  int64_t Remaining() const { return Size() - Position(); }
  std::vector<uint8_t> ReadAll();
  void WriteString(const std::string& text) { Write(text.data(), text.size()); }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> data) : Data(std::move(data)) {}
  TMemoryStream(const void* data, size_t size)
      : Data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Position() const override { return static_cast<int64_t>(Pos); }
  void Seek(int64_t position) override;
  int64_t Size() const override { return static_cast<int64_t>(Data.size()); }
  void Truncate() override { Data.resize(Pos); }

  const std::vector<uint8_t>& Bytes() const { return Data; }
  std::string Text() const { return std::string(Data.begin(), Data.end()); }

 private:
  std::vector<uint8_t> Data;
  size_t Pos = 0;
};

class TFileStream : public TStream {
 public:
  enum class TMode { Read, Create, ReadWrite };
  // Throws EEmulatorError naming the file when it cannot be opened.
  TFileStream(const std::string& path, TMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* buffer, size_t count) override;
  int64_t Position() const override;
  void Seek(int64_t position) override;
  int64_t Size() const override;
  void Truncate() override;
  const std::string& Path() const { return FilePath; }

 protected:
  TFileStream() = default;
  void Close();
  std::FILE* File = nullptr;
  std::string FilePath;
};

// Writes into a temporary file beside the target; Commit renames it over the
// target, so a crash or a full disk never leaves a truncated file behind.
// A target that is a symbolic link is followed: the file it names is
// replaced and the link stays. The new file keeps the permissions (and,
// where allowed, the owner) of the file it replaces; a new file gets the
// permissions the umask leaves. A target without write permission is
// refused (EFileRefused, "SErrorFileReadOnly") before anything is written.
class TSafeFileStream : public TFileStream {
 public:
  explicit TSafeFileStream(const std::string& path);
  ~TSafeFileStream() override;
  // Puts the new file in place. With a backup extension (".BAK") the file
  // it replaces becomes the backup of that extension, by a hard link (or a
  // rename where the file system has none) made only once the new file is
  // completely on disk: a failed write leaves the old file and the old
  // backup as they were.
  void Commit(const std::string& backup_extension = {});
  // The file that is replaced: the path given, with symbolic links followed.
  const std::string& TargetPath() const { return Target; }

 private:
  std::string Target;
  bool Committed = false;
};

std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Replaces the file atomically with the given bytes.
void WriteWholeFile(const std::string& path, const void* data, size_t size);
