#pragma once
// The typed settings tree: one in-memory copy of the settings file that is
// read and written through a reader and a writer sharing the tree, loaded
// at start and written back by its filer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/state_reader.h"
#include "framework/state_writer.h"

struct TQrGroupItem {
  enum class TKind : uint8_t {
    Group, Binary, String, ShortString, Byte, Word, Integer, Int64, Single, Double, Extended, Boolean
  };
  TQrGroupItem* Parent = nullptr;
  std::string Name;
  TKind Kind = TKind::Group;
  std::string Bytes;       // binary, string, short string
  int64_t Integer = 0;     // byte, word, integer, int64, boolean
  TExtended Float = 0;     // single, double, extended
  std::vector<std::unique_ptr<TQrGroupItem>> Children;

  ~TQrGroupItem();
  TQrGroupItem* FindChild(std::string_view name) const;
  TQrGroupItem* AddChild(std::string_view name);
  // The first child of that name takes the new kind in place, or a new one is appended.
  TQrGroupItem* SetValue(std::string_view name, TKind kind);
};

class TQrGroupReader : public TQrReader {
 public:
  explicit TQrGroupReader(TQrGroupItem* root) : TQrReader(nullptr), Root(root), Current(root) {}
  void Reset() { Current = Root; }
  void BeginGroup(std::string_view name) override;
  void EndGroup(std::string_view name = {}) override;
  void ReadBinary(std::string_view name, void* buffer, int32_t count) override;
  std::string ReadString(std::string_view name, std::string_view def) override;
  std::string ReadShortString(std::string_view name, std::string_view def) override;
  uint8_t ReadByte(std::string_view name, uint8_t def) override;
  uint16_t ReadWord(std::string_view name, uint16_t def) override;
  int32_t ReadInteger(std::string_view name, int32_t def) override;
  int64_t ReadInt64(std::string_view name, int64_t def) override;
  float ReadSingle(std::string_view name, float def) override;
  double ReadDouble(std::string_view name, double def) override;
  TExtended ReadExtended(std::string_view name, TExtended def) override;
  bool ReadBoolean(std::string_view name, bool def) override;

 private:
  const TQrGroupItem* Find(std::string_view name, TQrGroupItem::TKind kind) const;
  TQrGroupItem* Root;
  TQrGroupItem* Current;
};

class TQrGroupWriter : public TQrWriter {
 public:
  explicit TQrGroupWriter(TQrGroupItem* root) : TQrWriter(nullptr), Root(root), Current(root) {}
  void Reset() { Current = Root; }
  void BeginGroup(std::string_view name) override;
  void EndGroup(std::string_view name) override;
  void WriteBinary(std::string_view name, const void* bytes, int32_t count) override;
  void WriteString(std::string_view name, std::string_view value) override;
  void WriteShortString(std::string_view name, std::string_view value) override;
  void WriteByte(std::string_view name, uint8_t value) override;
  void WriteWord(std::string_view name, uint16_t value) override;
  void WriteInteger(std::string_view name, int32_t value) override;
  void WriteInt64(std::string_view name, int64_t value) override;
  void WriteSingle(std::string_view name, float value) override;
  void WriteDouble(std::string_view name, double value) override;
  void WriteExtended(std::string_view name, TExtended value) override;
  void WriteBoolean(std::string_view name, bool value) override;

 private:
  TQrGroupItem* Root;
  TQrGroupItem* Current;
};

// Owns the tree and its reader and writer. Loading errors are swallowed: the
// nodes read before the error stay. The file is replaced atomically on Save.
class TQrGroupFiler {
 public:
  explicit TQrGroupFiler(std::string path);
  virtual ~TQrGroupFiler() = default;
  TQrGroupReader& Reader() { return GroupReader; }
  TQrGroupWriter& Writer() { return GroupWriter; }
  TQrGroupItem& Root() { return *RootItem; }
  const std::string& Path() const { return FilePath; }

  virtual void Load(TStream& stream) = 0;
  virtual void Save(TStream& stream) = 0;
  // Loads the file when it exists; errors are discarded.
  void LoadFile();
  // Writes the whole tree to the file (temporary file, then rename).
  void SaveFile();

 protected:
  std::string FilePath;
  std::unique_ptr<TQrGroupItem> RootItem;
  TQrGroupReader GroupReader;
  TQrGroupWriter GroupWriter;
};

class TQrBinaryGroupFiler : public TQrGroupFiler {
 public:
  static constexpr int MaxDepth = 256;
  // Opens and loads the file; the destructor writes it back.
  explicit TQrBinaryGroupFiler(std::string path, bool write_on_destroy = true);
  ~TQrBinaryGroupFiler() override;
  void Load(TStream& stream) override;
  void Save(TStream& stream) override;

 private:
  bool WriteOnDestroy;
};
