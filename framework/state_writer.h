/*
 * Declares the writing side of state streams: an abstract writer with one method per value type
 * plus group begin and end, a text writer that indents nested groups, and a binary writer that
 * emits tagged records. It also holds the header and tag numbers binary streams use and the
 * escaping helpers of the text format. A caller opens a writer over a stream, then for each group
 * calls BeginGroup, writes its values and closes it with EndGroup.
 */
#pragma once
// Writers of state streams: named, typed values in nested named groups,
// as CR LF text lines or as tagged binary records.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/extended.h"

class TStream;

// The 15 bytes that open every binary state stream.
inline constexpr std::string_view BinaryStateHeader = "Varnixmachina\r\n";

// Each binary record starts with one of these tags and the reader rejects any other value, so the
// numbers are part of the file format; changing one makes existing files unreadable.
enum TBinaryTag : uint8_t {
  TagGroupStart = 0,
  TagByte = 1,
  TagWord = 2,
  TagInteger = 3,
  TagInt64 = 4,
  TagSingle = 5,
  TagDouble = 6,
  TagExtended = 7,
  TagBoolean = 8,
  TagString = 9,
  TagBinary = 10,
  TagShortString = 11,
  TagGroupEnd = 255,
};

// Group calls do nothing by default, so a writer without groups needs to override only the value
// writers.
class TQrWriter {
 public:
  explicit TQrWriter(TStream* stream) : Stream(stream) {}
  virtual ~TQrWriter() = default;

  virtual void BeginGroup(std::string_view name) {}
  // The text writer ignores the name; the binary writer writes it into the group-end record.
  virtual void EndGroup(std::string_view name) {}
  virtual void WriteBinary(std::string_view name, const void* bytes, int32_t count) = 0;
  virtual void WriteString(std::string_view name, std::string_view value) = 0;
  virtual void WriteShortString(std::string_view name, std::string_view value) = 0;
  virtual void WriteByte(std::string_view name, uint8_t value) = 0;
  virtual void WriteWord(std::string_view name, uint16_t value) = 0;
  virtual void WriteInteger(std::string_view name, int32_t value) = 0;
  virtual void WriteInt64(std::string_view name, int64_t value) = 0;
  virtual void WriteSingle(std::string_view name, float value) = 0;
  virtual void WriteDouble(std::string_view name, double value) = 0;
  virtual void WriteExtended(std::string_view name, TExtended value) = 0;
  virtual void WriteBoolean(std::string_view name, bool value) = 0;

 protected:
  TStream* Stream;
};

// Writes one line per call, indented two spaces for each open group.
class TQrTextWriter : public TQrWriter {
 public:
  using TQrWriter::TQrWriter;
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

  // Zero at the top level, two more for each group open.
  int Indentation() const { return Indent; }

 private:
  void WriteLine(std::string_view text);
  void WriteValue(std::string_view name, std::string_view text);
  int Indent = 0;
};

class TQrBinaryWriter : public TQrWriter {
 public:
  explicit TQrBinaryWriter(TStream* stream);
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
  // WriteHead writes the tag byte, a one-byte name length and at most 255 name bytes; WriteRaw
  // hands bytes straight to the stream.
  void WriteHead(uint8_t tag, std::string_view name);
  void WriteRaw(const void* bytes, size_t count);
};

// "#"-escaping of string values in the text format.
std::string EscapeStateString(std::string_view value);
// Takes the value with its quotes, as WriteString writes it.
std::string UnescapeStateString(std::string_view quoted);
