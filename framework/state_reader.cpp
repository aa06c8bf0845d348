#include "framework/state_reader.h"

#include <cstring>

#include "framework/byte_cursor.h"
#include "framework/errors.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"

TEmulatorGroupItem* TEmulatorGroupItem::AddChild(std::string_view name) {
  auto child = std::make_unique<TEmulatorGroupItem>();
  child->Parent = this;
  child->Name = name;
  Children.push_back(std::move(child));
  return Children.back().get();
}

TEmulatorGroupItem* TEmulatorGroupItem::FindChild(std::string_view name) const {
  for (auto& child : Children)
    if (SameText(child->Name, name)) return child.get();
  return nullptr;
}

std::string TEmulatorGroupItem::ValueText() const {
  switch (Kind) {
    case TKind::Integer: return std::to_string(Integer);
    case TKind::Boolean: return Boolean ? "-1" : "0";
    case TKind::Bytes: return Bytes;
    default: return {};
  }
}

TQrTextReader::TQrTextReader(TStream* stream)
    : TQrReader(stream), RootItem(std::make_unique<TEmulatorGroupItem>()), CurrentItem(RootItem.get()) {}

TQrTextReader::~TQrTextReader() {
  // Free deep trees without recursion.
  std::vector<std::unique_ptr<TEmulatorGroupItem>> pending;
  pending.push_back(std::move(RootItem));
  while (!pending.empty()) {
    auto item = std::move(pending.back());
    pending.pop_back();
    for (auto& child : item->Children) pending.push_back(std::move(child));
  }
}

void TQrTextReader::EnterNew(std::string_view name) {
  if (Depth >= MaxDepth) throw EEmulatorError("State stream: groups nested too deep");
  CurrentItem = CurrentItem->AddChild(name);
  ++Depth;
}

void TQrTextReader::Leave() {
  if (CurrentItem->Parent) {
    CurrentItem = CurrentItem->Parent;
    --Depth;
  }
}

void TQrTextReader::BeginGroup(std::string_view name) {
  if (MissingDepth == 0)
    if (auto* found = CurrentItem->FindChild(name)) {
      CurrentItem = found;
      return;
    }
  // Inside a missing group every read returns its default; nothing is added,
  // so long lists of absent items cost no time.
  ++MissingDepth;
}

void TQrTextReader::EndGroup(std::string_view) {
  if (MissingDepth > 0) --MissingDepth;
  else if (CurrentItem->Parent) CurrentItem = CurrentItem->Parent;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void TQrTextReader::ReadBinary(std::string_view name, void* buffer, int32_t count) {
  auto* item = FindValue(name);
  if (!item) return;
  std::string text = item->ValueText();
  auto* out = static_cast<uint8_t*>(buffer);
  for (int32_t i = 0; i < count && size_t(i) * 2 + 1 < text.size(); ++i) {
    int hi = HexDigit(text[size_t(i) * 2]), lo = HexDigit(text[size_t(i) * 2 + 1]);
    if (hi < 0 || lo < 0) break;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
}

std::string TQrTextReader::ReadString(std::string_view name, std::string_view def) {
  auto* item = FindValue(name);
  if (!item) return std::string(def);
  return UnescapeStateString(item->ValueText());
}

std::string TQrTextReader::ReadShortString(std::string_view name, std::string_view def) {
  return ReadString(name, def).substr(0, 255);
}

int32_t TQrTextReader::ReadInteger(std::string_view name, int32_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  if (item->Kind == TEmulatorGroupItem::TKind::Integer) return item->Integer;
  auto v = ParseInteger(item->ValueText());
  return v ? *v : def;
}

uint8_t TQrTextReader::ReadByte(std::string_view name, uint8_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(item->ValueText());
  return v ? static_cast<uint8_t>(*v) : def;
}

uint16_t TQrTextReader::ReadWord(std::string_view name, uint16_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(item->ValueText());
  return v ? static_cast<uint16_t>(*v) : def;
}

int64_t TQrTextReader::ReadInt64(std::string_view name, int64_t def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInt64(item->ValueText());
  return v ? *v : def;
}

bool TQrTextReader::ReadBoolean(std::string_view name, bool def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseInteger(item->ValueText());
  return v ? *v != 0 : def;
}

float TQrTextReader::ReadSingle(std::string_view name, float def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(item->ValueText());
  return v ? static_cast<float>(*v) : def;
}

double TQrTextReader::ReadDouble(std::string_view name, double def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(item->ValueText());
  return v ? static_cast<double>(*v) : def;
}

TExtended TQrTextReader::ReadExtended(std::string_view name, TExtended def) {
  auto* item = FindValue(name);
  if (!item) return def;
  auto v = ParseFloat(item->ValueText());
  return v ? *v : def;
}

TQrGroupTextReader::TQrGroupTextReader(TStream* stream) : TQrTextReader(stream) {
  std::vector<uint8_t> data = stream->ReadAll();
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      ParseLine(text.substr(start));
      break;
    }
    ParseLine(text.substr(start, end - start));
    start = end + 2;
  }
  CurrentItem = RootItem.get();
  Depth = 0;
}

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
    TEmulatorGroupItem* item = CurrentItem->AddChild(line.substr(0, at));
    item->Kind = TEmulatorGroupItem::TKind::Bytes;
    item->Bytes = line.substr(at + 3);
  }
}

bool HasBinaryStateHeader(TStream& stream) {
  int64_t at = stream.Position();
  char head[15];
  size_t n = stream.Read(head, sizeof head);
  stream.Seek(at);
  return n == sizeof head && std::string_view(head, n) == BinaryStateHeader;
}


TQrGroupBinaryReader::TQrGroupBinaryReader(TStream* stream) : TQrTextReader(stream) { Parse(); }

void TQrGroupBinaryReader::Parse() {
  char head[15];
  if (Stream->Read(head, sizeof head) != sizeof head || std::string_view(head, 15) != BinaryStateHeader)
    throw EEmulatorError("TQrGroupBinaryReader: Unkown header");
  std::vector<uint8_t> data = Stream->ReadAll();
  TByteCursor in(data);
  while (!in.AtEnd()) {
    uint8_t tag = *in.Take(1);
    size_t name_length = *in.Take(1);
    std::string_view name(reinterpret_cast<const char*>(in.Take(name_length)), name_length);
    if (tag == TagGroupStart) {
      EnterNew(name);
      continue;
    }
    if (tag == TagGroupEnd) {
      Leave();
      continue;
    }
    if (tag > TagBinary) throw EEmulatorError("TQrGroupBinaryReader: Unknown ID = " + std::to_string(tag));
    // Read the payload before adding the node, so a truncated record adds nothing.
    TEmulatorGroupItem value;
    switch (tag) {
      case TagByte: value.Kind = TEmulatorGroupItem::TKind::Integer; value.Integer = int32_t(in.Little(1)); break;
      case TagWord: value.Kind = TEmulatorGroupItem::TKind::Integer; value.Integer = int32_t(in.Little(2)); break;
      case TagInteger:
        value.Kind = TEmulatorGroupItem::TKind::Integer;
        value.Integer = static_cast<int32_t>(static_cast<uint32_t>(in.Little(4)));
        break;
      case TagInt64:
        value.Kind = TEmulatorGroupItem::TKind::Bytes;
        value.Bytes = std::to_string(static_cast<int64_t>(in.Little(8)));
        break;
      case TagSingle: {
        uint32_t bits = static_cast<uint32_t>(in.Little(4));
        float f;
        std::memcpy(&f, &bits, 4);
        value.Kind = TEmulatorGroupItem::TKind::Bytes;
        value.Bytes = FormatGeneral(f, 15);
        break;
      }
      case TagDouble: {
        uint64_t bits = in.Little(8);
        double d;
        std::memcpy(&d, &bits, 8);
        value.Kind = TEmulatorGroupItem::TKind::Bytes;
        value.Bytes = FormatGeneral(d, 15);
        break;
      }
      case TagExtended:
        // 21 digits give back every bit of the 64-bit mantissa, so a
        // document read and saved again keeps its values exactly.
        value.Kind = TEmulatorGroupItem::TKind::Bytes;
        value.Bytes = FormatGeneral(ExtendedFromBytes(in.Take(10)), 21);
        break;
      case TagBoolean: value.Kind = TEmulatorGroupItem::TKind::Boolean; value.Boolean = *in.Take(1) != 0; break;
      default: {  // string and binary block
        size_t length = in.Length();
        value.Kind = TEmulatorGroupItem::TKind::Bytes;
        value.Bytes.assign(reinterpret_cast<const char*>(in.Take(length)), length);
        break;
      }
    }
    TEmulatorGroupItem* item = CurrentItem->AddChild(name);
    item->Kind = value.Kind;
    item->Integer = value.Integer;
    item->Boolean = value.Boolean;
    item->Bytes = std::move(value.Bytes);
  }
  CurrentItem = RootItem.get();
  Depth = 0;
}

void TQrGroupBinaryReader::ReadBinary(std::string_view name, void* buffer, int32_t count) {
  auto* item = FindValue(name);
  if (!item || count < 0) return;
  std::string bytes = item->ValueText();
  if (bytes.size() == size_t(count) && count > 0) std::memcpy(buffer, bytes.data(), bytes.size());
}

std::string TQrGroupBinaryReader::ReadString(std::string_view name, std::string_view def) {
  auto* item = FindValue(name);
  if (!item) return std::string(def);
  return item->ValueText();
}
