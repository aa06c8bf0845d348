/*
 * Turns typed writer calls into the two state formats. The text writer builds each line as
 * indentation, text and CR LF, with values as "name = text" and groups as a "group name" line and
 * an "end" line that move the indentation by two spaces; strings are quoted and "#"-escaped. The
 * binary writer writes the header first, then one record per call: a tag byte, a name length byte,
 * the name, and a little-endian payload of fixed size or with a length prefix. Begin and end calls
 * must pair up for the nesting to come out right on reading.
 */
#include "framework/state_writer.h"

#include <cstring>

#include "framework/stream.h"
#include "framework/text_util.h"

// Control bytes below 32 become "#" and two decimal digits, and "#" is doubled, so the result
// holds no line breaks: a tab (9) gives "#09", byte 31 gives "#31", "a#b" gives "a##b". Other
// bytes, including those above 127, pass unchanged.
std::string EscapeStateString(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  for (unsigned char c : value) {
    if (c < 32) {
      out += '#';
      out += char('0' + c / 10);
      out += char('0' + c % 10);
    } else if (c == '#') {
      out += "##";
    } else {
      out += char(c);
    }
  }
  return out;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Drops the first and last character, taken to be the quotes, without checking them; fewer than
// two characters give an empty string. Inside, "##" gives "#" and "#" with two digits gives the
// byte of that decimal value, so "#13" gives a carriage return.
std::string UnescapeStateString(std::string_view quoted) {
  if (quoted.size() < 2) return {};
  std::string_view s = quoted.substr(1, quoted.size() - 2);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '#') {
      out += s[i];
    } else if (i + 1 >= s.size()) {
      out += '#';  // a trailing "#" stays
    } else if (s[i + 1] == '#') {
      out += '#';
      ++i;
    } else if (i + 2 < s.size() && IsDigit(s[i + 1]) && IsDigit(s[i + 2])) {
      out += char((s[i + 1] - '0') * 10 + (s[i + 2] - '0'));
      i += 2;
    }
    // any other "#" is dropped
  }
  return out;
}

// Each line starts with Indent spaces, so a value two groups deep gets four.
void TQrTextWriter::WriteLine(std::string_view text) {
  std::string line(static_cast<size_t>(Indent), ' ');
  line += text;
  line += "\r\n";
  Stream->WriteString(line);
}

void TQrTextWriter::WriteValue(std::string_view name, std::string_view text) {
  std::string line(name);
  line += " = ";
  line += text;
  WriteLine(line);
}

// Indent grows only after the group line, so that line sits at its parent's depth and its contents
// two spaces further in.
void TQrTextWriter::BeginGroup(std::string_view name) {
  WriteLine("group " + std::string(name));
  Indent += 2;
}

// The name is not written; the indent shrinks before the "end" line so it lines up with its
// "group" line, and an unmatched call leaves it at zero.
void TQrTextWriter::EndGroup(std::string_view) {
  Indent = Indent >= 2 ? Indent - 2 : 0;
  WriteLine("end");
}

// Two uppercase hex digits per byte, high nibble first: bytes 0x1F, 0xA0 give "1FA0". A zero or
// negative count writes an empty value, and an empty name is written as "Binary".
void TQrTextWriter::WriteBinary(std::string_view name, const void* bytes, int32_t count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count > 0 ? size_t(count) * 2 : 0);
  auto* p = static_cast<const uint8_t*>(bytes);
  for (int32_t i = 0; i < count; ++i) {
    text += digits[p[i] >> 4];
    text += digits[p[i] & 15];
  }
  WriteValue(name.empty() ? "Binary" : name, text);
}

void TQrTextWriter::WriteString(std::string_view name, std::string_view value) {
  WriteValue(name, "\"" + EscapeStateString(value) + "\"");
}

// The cut to 255 bytes comes before escaping, so the quoted text may be longer.
void TQrTextWriter::WriteShortString(std::string_view name, std::string_view value) {
  WriteString(name, value.substr(0, 255));
}

void TQrTextWriter::WriteByte(std::string_view name, uint8_t value) { WriteValue(name, std::to_string(value)); }
void TQrTextWriter::WriteWord(std::string_view name, uint16_t value) { WriteValue(name, std::to_string(value)); }
void TQrTextWriter::WriteInteger(std::string_view name, int32_t value) { WriteValue(name, std::to_string(value)); }
void TQrTextWriter::WriteInt64(std::string_view name, int64_t value) { WriteValue(name, std::to_string(value)); }
// Floating values go through FormatGeneral with 7, 15 and 18 digits for single, double and
// extended.
void TQrTextWriter::WriteSingle(std::string_view name, float value) { WriteValue(name, FormatGeneral(value, 7)); }
void TQrTextWriter::WriteDouble(std::string_view name, double value) { WriteValue(name, FormatGeneral(value, 15)); }
void TQrTextWriter::WriteExtended(std::string_view name, TExtended value) {
  WriteValue(name, FormatGeneral(value, 18));
}
void TQrTextWriter::WriteBoolean(std::string_view name, bool value) { WriteValue(name, value ? "1" : "0"); }

// The header goes out at construction, at the stream's current position, before any record.
TQrBinaryWriter::TQrBinaryWriter(TStream* stream) : TQrWriter(stream) {
  WriteRaw(BinaryStateHeader.data(), BinaryStateHeader.size());
}

void TQrBinaryWriter::WriteRaw(const void* bytes, size_t count) { Stream->Write(bytes, count); }

// A name of 300 bytes is written as length 255 and its first 255 bytes.
void TQrBinaryWriter::WriteHead(uint8_t tag, std::string_view name) {
  size_t length = name.size() > 255 ? 255 : name.size();
  uint8_t head[2] = {tag, static_cast<uint8_t>(length)};
  WriteRaw(head, 2);
  WriteRaw(name.data(), length);
}

// Stores sizeof(T) bytes lowest first whatever the host's byte order: a uint16_t 0x1234 gives 34
// 12. Callers pass unsigned values so negative numbers keep their two's-complement bits.
template <typename T>
static void PutLittle(uint8_t* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

void TQrBinaryWriter::BeginGroup(std::string_view name) { WriteHead(TagGroupStart, name); }
void TQrBinaryWriter::EndGroup(std::string_view name) { WriteHead(TagGroupEnd, name); }

// A negative count is written as a zero-length block: head, a 4-byte length of 0 and no bytes.
void TQrBinaryWriter::WriteBinary(std::string_view name, const void* bytes, int32_t count) {
  if (count < 0) count = 0;
  WriteHead(TagBinary, name);
  uint8_t length[4];
  PutLittle(length, static_cast<uint32_t>(count));
  WriteRaw(length, 4);
  WriteRaw(bytes, static_cast<size_t>(count));
}

void TQrBinaryWriter::WriteString(std::string_view name, std::string_view value) {
  WriteHead(TagString, name);
  uint8_t length[4];
  PutLittle(length, static_cast<uint32_t>(value.size()));
  WriteRaw(length, 4);
  WriteRaw(value.data(), value.size());
}

// Unlike WriteString's 4-byte length, the length here is one byte, so the value is cut to 255
// bytes first.
void TQrBinaryWriter::WriteShortString(std::string_view name, std::string_view value) {
  value = value.substr(0, 255);
  WriteHead(TagShortString, name);
  uint8_t length = static_cast<uint8_t>(value.size());
  WriteRaw(&length, 1);
  WriteRaw(value.data(), value.size());
}

void TQrBinaryWriter::WriteByte(std::string_view name, uint8_t value) {
  WriteHead(TagByte, name);
  WriteRaw(&value, 1);
}

void TQrBinaryWriter::WriteWord(std::string_view name, uint16_t value) {
  WriteHead(TagWord, name);
  uint8_t b[2];
  PutLittle(b, value);
  WriteRaw(b, 2);
}

void TQrBinaryWriter::WriteInteger(std::string_view name, int32_t value) {
  WriteHead(TagInteger, name);
  uint8_t b[4];
  PutLittle(b, static_cast<uint32_t>(value));
  WriteRaw(b, 4);
}

void TQrBinaryWriter::WriteInt64(std::string_view name, int64_t value) {
  WriteHead(TagInt64, name);
  uint8_t b[8];
  PutLittle(b, static_cast<uint64_t>(value));
  WriteRaw(b, 8);
}

// The float's own bytes are copied into an integer and written lowest byte first, so the stored
// bytes do not depend on the host's byte order.
void TQrBinaryWriter::WriteSingle(std::string_view name, float value) {
  WriteHead(TagSingle, name);
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  uint8_t b[4];
  PutLittle(b, bits);
  WriteRaw(b, 4);
}

void TQrBinaryWriter::WriteDouble(std::string_view name, double value) {
  WriteHead(TagDouble, name);
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  PutLittle(b, bits);
  WriteRaw(b, 8);
}

// ExtendedToBytes fills the 10 bytes, as there is no integer of that width to hand to PutLittle.
void TQrBinaryWriter::WriteExtended(std::string_view name, TExtended value) {
  WriteHead(TagExtended, name);
  uint8_t b[10];
  ExtendedToBytes(value, b);
  WriteRaw(b, 10);
}

void TQrBinaryWriter::WriteBoolean(std::string_view name, bool value) {
  WriteHead(TagBoolean, name);
  uint8_t b = value ? 1 : 0;
  WriteRaw(&b, 1);
}
