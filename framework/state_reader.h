#pragma once
// Readers of state streams. Documents and description files are parsed whole
// into a tree whose values are converted on each typed read; every read takes
// the value to return when the key is missing or unusable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/extended.h"

class TStream;

class TQrReader {
 public:
  explicit TQrReader(TStream* stream) : Stream(stream) {}
  virtual ~TQrReader() = default;

  virtual void BeginGroup(std::string_view name) {}
  virtual void EndGroup(std::string_view name = {}) {}
  // Fills the buffer; leaves it untouched when the key is missing.
  virtual void ReadBinary(std::string_view name, void* buffer, int32_t count) = 0;
  virtual std::string ReadString(std::string_view name, std::string_view def) = 0;
  virtual std::string ReadShortString(std::string_view name, std::string_view def) = 0;
  virtual uint8_t ReadByte(std::string_view name, uint8_t def) = 0;
  virtual uint16_t ReadWord(std::string_view name, uint16_t def) = 0;
  virtual int32_t ReadInteger(std::string_view name, int32_t def) = 0;
  virtual int64_t ReadInt64(std::string_view name, int64_t def) = 0;
  virtual float ReadSingle(std::string_view name, float def) = 0;
  virtual double ReadDouble(std::string_view name, double def) = 0;
  virtual TExtended ReadExtended(std::string_view name, TExtended def) = 0;
  virtual bool ReadBoolean(std::string_view name, bool def) = 0;

 protected:
  TStream* Stream;
};

// Node of a parsed document: a group has children, a value has a value.
struct TEmulatorGroupItem {
  enum class TKind : uint8_t { Empty, Integer, Boolean, Bytes };
  TEmulatorGroupItem* Parent = nullptr;
  std::string Name;
  TKind Kind = TKind::Empty;
  int32_t Integer = 0;
  bool Boolean = false;
  std::string Bytes;
  std::vector<std::unique_ptr<TEmulatorGroupItem>> Children;

  TEmulatorGroupItem* AddChild(std::string_view name);
  TEmulatorGroupItem* FindChild(std::string_view name) const;  // first match, ASCII case-insensitive
  std::string ValueText() const;
};

// Reads a document parsed into memory; the subclasses fill the tree.
class TQrTextReader : public TQrReader {
 public:
  // Deeper nesting than this is refused as malformed input.
  static constexpr int MaxDepth = 256;

  explicit TQrTextReader(TStream* stream);
  ~TQrTextReader() override;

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

  const TEmulatorGroupItem& Root() const { return *RootItem; }
  const TEmulatorGroupItem& Current() const { return *CurrentItem; }

 protected:
  const TEmulatorGroupItem* FindValue(std::string_view name) const {
    return MissingDepth ? nullptr : CurrentItem->FindChild(name);
  }
  void EnterNew(std::string_view name);  // appends a child group and makes it current
  void Leave();

  std::unique_ptr<TEmulatorGroupItem> RootItem;
  TEmulatorGroupItem* CurrentItem;
  int Depth = 0;         // nesting while parsing
  int MissingDepth = 0;  // groups entered that the document does not have
};

class TQrGroupTextReader : public TQrTextReader {
 public:
  explicit TQrGroupTextReader(TStream* stream);
  void ParseLine(std::string_view line);
};

class TQrGroupBinaryReader : public TQrTextReader {
 public:
  // Throws EEmulatorError for a wrong header or an unknown tag and
  // EReadError for a stream that ends inside a record.
  explicit TQrGroupBinaryReader(TStream* stream);
  void ReadBinary(std::string_view name, void* buffer, int32_t count) override;
  std::string ReadString(std::string_view name, std::string_view def) override;

 private:
  void Parse();
};

// True when the stream starts with the binary header; the position is restored.
bool HasBinaryStateHeader(TStream& stream);
