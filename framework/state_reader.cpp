/*
 * Parses a whole state document up front into a flat array of items and then answers typed reads
 * from it. Items link as first-child and next-sibling indices with the root at index 0. Names and
 * byte values are offsets into the kept Source buffer, while integers and booleans sit in ValueAt
 * itself. During parsing, Open holds each open group's last child so that Append links in constant
 * time. Afterwards Path is the read cursor that BeginGroup and EndGroup move, and MissingDepth
 * counts groups entered that do not exist.
 */
#include "framework/state_reader.h"

#include <algorithm>
#include <cstring>

#include "framework/byte_cursor.h"
#include "framework/errors.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"

// The root is item 0 and is nobody's child, so 0 can also mean "none" in FirstChild and Next.
TQrTextReader::TQrTextReader(TStream* stream) : TQrReader(stream) {
  Items.emplace_back();  // the root
  Path.push_back(0);
  Open.push_back({0, 0});
}

// Throws once MaxItems entries exist. Names longer than 65535 bytes are cut to that length.
// Linking example: a group whose children are items 3 and 5 gets FirstChild 3, Items[3].Next 5 and
// LastChild 5. The returned reference is valid only until the next Append.
TStateItem& TQrTextReader::Append(std::string_view name, TStateItem::TKind kind) {
  if (Items.size() >= MaxItems)
    throw EEmulatorError("State stream: more than " + std::to_string(MaxItems) + " entries");
  const uint32_t index = static_cast<uint32_t>(Items.size());
  TOpen& group = Open.back();
  TStateItem item;
  item.Kind = kind;
  item.NameAt = Offset(name);
  item.NameLength = static_cast<uint16_t>(std::min<size_t>(name.size(), UINT16_MAX));
  Items.push_back(item);
  if (group.LastChild) Items[group.LastChild].Next = index;
  else Items[group.Group].FirstChild = index;
  group.LastChild = index;
  return Items.back();
}

void TQrTextReader::EnterNew(std::string_view name) {
  // Open always holds the root, and the test runs before the push, so at most MaxDepth groups can
  // be nested.
  if (int(Open.size()) > MaxDepth) throw EEmulatorError("State stream: groups nested too deep");
  Append(name, TStateItem::TKind::Group);
  Open.push_back({static_cast<uint32_t>(Items.size() - 1), 0});
}

// A stray END at the top level is ignored, so the root is never popped.
void TQrTextReader::Leave() {
  if (Open.size() > 1) Open.pop_back();
}

// Closed is true only when every group was ended and the last line had its terminator. Open is
// freed because only parsing uses it.
void TQrTextReader::FinishParse(bool last_line_ended) {
  Closed = Open.size() == 1 && last_line_ended;
  Open.clear();
  Open.shrink_to_fit();
}

// Returns the first child that SameText matches, or 0 when none does.
uint32_t TQrTextReader::FindChild(uint32_t parent, std::string_view name) const {
  for (uint32_t child = Items[parent].FirstChild; child; child = Items[child].Next)
    if (SameText(NameOf(Items[child]), name)) return child;
  return 0;
}

// Inside a missing group nothing is found, so every read returns its default.
const TStateItem* TQrTextReader::FindValue(std::string_view name) const {
  if (MissingDepth) return nullptr;
  uint32_t found = FindChild(Path.back(), name);
  return found ? &Items[found] : nullptr;
}

// Looks only at the top level, wherever the read cursor is.
bool TQrTextReader::HasGroup(std::string_view name) const {
  uint32_t found = FindChild(0, name);
  return found && Items[found].Kind == TStateItem::TKind::Group;
}

// raw assembles a little-endian value from at most count bytes and never past ValueLength; e.g.
// stored bytes 01 02 give 0x0201. Integers keep their 32 bits in ValueAt and are reinterpreted as
// signed. Booleans read back as "-1" or "0".
std::string TQrTextReader::ValueText(const TStateItem& item) const {
  auto raw = [&](size_t count) {
    uint64_t v = 0;
    for (size_t i = 0; i < count && i < item.ValueLength; ++i) v |= uint64_t(Source[item.ValueAt + i]) << (8 * i);
    return v;
  };
  switch (item.Kind) {
    case TStateItem::TKind::Integer: return std::to_string(static_cast<int32_t>(item.ValueAt));
    case TStateItem::TKind::Boolean: return item.ValueAt ? "-1" : "0";
    case TStateItem::TKind::Bytes: return std::string(Slice(item.ValueAt, item.ValueLength));
    case TStateItem::TKind::Int64: return std::to_string(static_cast<int64_t>(raw(8)));
    case TStateItem::TKind::Single: {
      uint32_t bits = static_cast<uint32_t>(raw(4));
      float f;
      std::memcpy(&f, &bits, 4);
      return FormatGeneral(f, 15);
    }
    case TStateItem::TKind::Double: {
      uint64_t bits = raw(8);
      double d;
      std::memcpy(&d, &bits, 8);
      return FormatGeneral(d, 15);
    }
    case TStateItem::TKind::Extended:
      // 21 digits give back every bit of the 64-bit mantissa, so a document
      // read and saved again keeps its values exactly.
      return FormatGeneral(ExtendedFromBytes(&Source[item.ValueAt]), 21);
    default: return {};
  }
}

// Once a group is missing, the groups inside it are counted as missing too, so each EndGroup pairs
// with its BeginGroup. For example, Begin A (missing), Begin B, End, End takes MissingDepth 1, 2,
// 1, 0 and leaves Path unchanged.
void TQrTextReader::BeginGroup(std::string_view name) {
  if (MissingDepth == 0)
    if (uint32_t found = FindChild(Path.back(), name)) {
      Path.push_back(found);
      return;
    }
  // Inside a missing group every read returns its default; nothing is added,
  // so long lists of absent items cost no time.
  ++MissingDepth;
}

void TQrTextReader::EndGroup(std::string_view) {
  if (MissingDepth > 0) --MissingDepth;
  else if (Path.size() > 1) Path.pop_back();
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes two hex digits per byte and stops at the first non-hex pair or at the end of the text,
// leaving the rest of the buffer unchanged; e.g. "0AFF" with count 4 sets only 0x0A and 0xFF.
void TQrTextReader::ReadBinary(std::string_view name, void* buffer, int32_t count) {
  auto* item = FindValue(name);
  if (!item) return;
  std::string copy;
  std::string_view text;
  if (item->Kind == TStateItem::TKind::Bytes) {
    text = Slice(item->ValueAt, item->ValueLength);
  } else {
    copy = ValueText(*item);
    text = copy;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < count && size_t(i) * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[size_t(i) * 2]), lo = HexDigit(text[size_t(i) * 2 + 1]);
    if (hi < 0 || lo < 0) break;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}

// Raw text values are unescaped straight from Source, with no copy made first.
std::string TQrTextReader::ReadString(std::string_view name, std::string_view def) {
  auto* item = FindValue(name);
  if (!item) return std::string(def);
  if (item->Kind == TStateItem::TKind::Bytes) return UnescapeStateString(Slice(item->ValueAt, item->ValueLength));
  return UnescapeStateString(ValueText(*item));
}

std::string TQrTextReader::ReadShortString(std::string_view name, std::string_view def) {
  return ReadString(name, def).substr(0, 255);
}

// Integer items skip the text round trip; any other kind must parse as an integer or the default
// is returned.
int32_t TQrTextReader::ReadInteger(std::string_view name, int32_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  if (item->Kind == TStateItem::TKind::Integer) return static_cast<int32_t>(item->ValueAt);
  auto v = ParseInteger(ValueText(*item));
  return v ? *v : def;
}

// Only the low byte is kept, so a stored 300 reads as 44.
uint8_t TQrTextReader::ReadByte(std::string_view name, uint8_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(ValueText(*item));
  return v ? static_cast<uint8_t>(*v) : def;
}

uint16_t TQrTextReader::ReadWord(std::string_view name, uint16_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(ValueText(*item));
  return v ? static_cast<uint16_t>(*v) : def;
}

int64_t TQrTextReader::ReadInt64(std::string_view name, int64_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInt64(ValueText(*item));
  return v ? *v : def;
}

// Any nonzero integer text is true, so the "-1" that ValueText gives for true reads back as true.
bool TQrTextReader::ReadBoolean(std::string_view name, bool def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(ValueText(*item));
  return v ? *v != 0 : def;
}

float TQrTextReader::ReadSingle(std::string_view name, float def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(ValueText(*item));
  return v ? static_cast<float>(*v) : def;
}

double TQrTextReader::ReadDouble(std::string_view name, double def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(ValueText(*item));
  return v ? static_cast<double>(*v) : def;
}

TExtended TQrTextReader::ReadExtended(std::string_view name, TExtended def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(ValueText(*item));
  return v ? *v : def;
}

// The whole stream is kept; offsets into it are 32-bit.
static std::vector<uint8_t> ReadSource(TStream& stream) {
  if (stream.Remaining() > int64_t(UINT32_MAX)) throw EEmulatorError("State stream: too large");
  return stream.ReadAll();
}

// Lines end only at CRLF, so a lone LF stays inside its line. A final line without CRLF is still
// parsed, but it leaves the document marked as not closed.
TQrGroupTextReader::TQrGroupTextReader(TStream* stream) : TQrTextReader(stream) {
  Source = ReadSource(*stream);
  std::string_view text(reinterpret_cast<const char*>(Source.data()), Source.size());
  size_t start = 0;
  bool ended = true;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      ParseLine(text.substr(start));
      ended = false;
      break;
    }
    ParseLine(text.substr(start, end - start));
    start = end + 2;
  }
  FinishParse(ended);
}

// Trims only spaces. The name ends at the first " = ", so a value may itself contain " = ", and
// lines with neither a GROUP nor an END nor " = " are skipped.
void TQrGroupTextReader::ParseLine(std::string_view raw) {
  size_t b = 0, e = raw.size();
  while (b < e && raw[b] == ' ') ++b;
  while (e > b && raw[e - 1] == ' ') --e;
  std::string_view line = raw.substr(b, e - b);
  if (StartsWithText(line, "GROUP ")) {
    EnterNew(line.substr(6));
  } else if (SameText(line, "END")) {
    Leave();
  } else {
    size_t at = line.find(" = ");
    if (at == std::string_view::npos) return;
    std::string_view value = line.substr(at + 3);
    TStateItem& item = Append(line.substr(0, at), TStateItem::TKind::Bytes);
    item.ValueAt = Offset(value);
    item.ValueLength = static_cast<uint32_t>(value.size());
  }
}

// Puts the stream back where it was, so the chosen reader starts from the same position.
bool HasBinaryStateHeader(TStream& stream) {
  int64_t at = stream.Position();
  char head[15];
  size_t n = stream.Read(head, sizeof head);
  stream.Seek(at);
  return n == sizeof head && std::string_view(head, n) == BinaryStateHeader;
}

TQrGroupBinaryReader::TQrGroupBinaryReader(TStream* stream) : TQrTextReader(stream) { Parse(); }

// Byte, word and integer records all become Integer items holding the unsigned value. Longer
// numbers and blocks stay as slices of Source and are decoded only when they are read.
void TQrGroupBinaryReader::Parse() {
  char head[15];
  if (Stream->Read(head, sizeof head) != sizeof head || std::string_view(head, 15) != BinaryStateHeader)
    throw EEmulatorError("TQrGroupBinaryReader: Unkown header");
  Source = ReadSource(*Stream);
  TByteCursor in(Source);
  auto slice_of = [&](const uint8_t* at, size_t length) {
    return std::string_view(reinterpret_cast<const char*>(at), length);
  };
  while (!in.AtEnd()) {
    uint8_t tag = *in.Take(1);
    size_t name_length = *in.Take(1);
    std::string_view name = slice_of(in.Take(name_length), name_length);
    if (tag == TagGroupStart) {
      EnterNew(name);
      continue;
    }
    if (tag == TagGroupEnd) {
      Leave();
      continue;
    }
    if (tag > TagBinary) throw EEmulatorError("TQrGroupBinaryReader: Unknown ID = " + std::to_string(tag));
    // Take the payload before adding the node, so a truncated record adds nothing.
    using TKind = TStateItem::TKind;
    TKind kind = TKind::Bytes;
    uint32_t value = 0;
    std::string_view slice;
    switch (tag) {
      case TagByte: kind = TKind::Integer; value = uint32_t(in.Little(1)); break;
      case TagWord: kind = TKind::Integer; value = uint32_t(in.Little(2)); break;
      case TagInteger: kind = TKind::Integer; value = uint32_t(in.Little(4)); break;
      case TagBoolean: kind = TKind::Boolean; value = *in.Take(1) != 0; break;
      case TagInt64: kind = TKind::Int64; slice = slice_of(in.Take(8), 8); break;
      case TagSingle: kind = TKind::Single; slice = slice_of(in.Take(4), 4); break;
      case TagDouble: kind = TKind::Double; slice = slice_of(in.Take(8), 8); break;
      case TagExtended: kind = TKind::Extended; slice = slice_of(in.Take(10), 10); break;
      default: {  // string and binary block
        size_t length = in.Length();
        slice = slice_of(in.Take(length), length);
        break;
      }
    }
    TStateItem& item = Append(name, kind);
    if (kind == TKind::Integer || kind == TKind::Boolean) {
      item.ValueAt = value;
    } else {
      item.ValueAt = Offset(slice);
      item.ValueLength = static_cast<uint32_t>(slice.size());
    }
  }
  FinishParse(true);
}

// A block is copied only when its length equals count exactly; otherwise the buffer stays
// untouched, e.g. 16 stored bytes read with count 32 copy nothing.
void TQrGroupBinaryReader::ReadBinary(std::string_view name, void* buffer, int32_t count) {
  auto* item = FindValue(name);
  if (!item || count <= 0) return;
  if (item->Kind == TStateItem::TKind::Bytes) {
    if (item->ValueLength == uint32_t(count)) std::memcpy(buffer, Source.data() + item->ValueAt, size_t(count));
    return;
  }
  std::string bytes = ValueText(*item);
  if (bytes.size() == size_t(count)) std::memcpy(buffer, bytes.data(), bytes.size());
}

// Unlike the text reader, the value is returned as stored, without unescaping.
std::string TQrGroupBinaryReader::ReadString(std::string_view name, std::string_view def) {
  auto* item = FindValue(name);
  if (!item) return std::string(def);
  return ValueText(*item);
}
