#pragma once
// Readers of state streams. Documents and description files are parsed whole
// into a tree whose values are converted on each typed read; every read takes
// the value to return when the key is missing or unusable.
#include <cstdint>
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

// Node of a parsed document. All nodes live in one array and their names and
// values are slices of the stream's own bytes, so a parsed document takes
// little more memory than the file: 24 bytes a node besides the bytes.
struct TStateItem {
  enum class TKind : uint8_t {
    Group,    // no value; may have children
    Integer,  // the value is in ValueAt (binary byte, word, integer)
    Boolean,  // ValueAt is 0 or 1 (binary)
    Bytes,    // the slice is the value (text values, binary strings and blocks)
    Int64, Single, Double, Extended,  // the slice holds the little-endian binary value
  };
  uint32_t NameAt = 0, ValueAt = 0, ValueLength = 0;
  uint32_t FirstChild = 0, Next = 0;  // item indexes; 0 is none (item 0 is the root)
  uint16_t NameLength = 0;            // names are cut to 65535 bytes
  TKind Kind = TKind::Group;
};

// Reads a document parsed into memory; the subclasses fill the tree.
class TQrTextReader : public TQrReader {
 public:
  // Deeper nesting than this is refused as malformed input.
  static constexpr int MaxDepth = 256;
  // More entries than this are refused: the largest machine's document holds
  // a few thousand, and the bound keeps a hostile file's tree small.
  static constexpr uint32_t MaxItems = 1u << 20;

  explicit TQrTextReader(TStream* stream);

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

  // The parsed tree: item 0 is the root, children follow FirstChild and Next.
  const TStateItem& Item(uint32_t index) const { return Items[index]; }
  std::string_view NameOf(const TStateItem& item) const { return Slice(item.NameAt, item.NameLength); }
  // The value as text: an integer in decimal, a boolean as "-1" or "0", a
  // binary number in decimal or 15-digit general format, bytes as they are.
  std::string ValueText(const TStateItem& item) const;
  // A child of the root with that name is a group (a document's "Machine").
  bool HasGroup(std::string_view name) const;
  // Every group was closed again and (text form) the last line was ended:
  // false for a stream that stops early.
  bool Complete() const { return Closed; }

 protected:
  const TStateItem* FindValue(std::string_view name) const;
  uint32_t FindChild(uint32_t parent, std::string_view name) const;
  std::string_view Slice(uint32_t at, uint32_t length) const {
    return {reinterpret_cast<const char*>(Source.data()) + at, length};
  }
  // Parsing: appends a node to the open group; groups become open.
  TStateItem& Append(std::string_view name, TStateItem::TKind kind);
  void EnterNew(std::string_view name);
  void Leave();
  void FinishParse(bool last_line_ended);
  uint32_t Offset(std::string_view part) const {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(part.data()) - Source.data());
  }

  std::vector<uint8_t> Source;  // the stream's bytes; names and values point into them
  std::vector<TStateItem> Items;
  std::vector<uint32_t> Path;   // reading: the groups entered, root first
  // Parsing: the open groups and the last child of each.
  struct TOpen {
    uint32_t Group, LastChild;
  };
  std::vector<TOpen> Open;
  int MissingDepth = 0;  // groups entered that the document does not have
  bool Closed = true;
};

class TQrGroupTextReader : public TQrTextReader {
 public:
  explicit TQrGroupTextReader(TStream* stream);

 private:
  void ParseLine(std::string_view line);  // a slice of Source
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
