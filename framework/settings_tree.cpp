/*
 * Keeps settings as a tree of named, typed nodes in memory. The reader and writer each hold their
 * own cursor into the same tree: BeginGroup moves it to a child of that name, creating it when
 * missing even while reading, and EndGroup moves it back to the parent. LoadFile fills the tree
 * from the binary format and returns both cursors to the root; SaveFile walks the tree with
 * SaveItems and commits the file only after Save returns. Values are found by the first matching
 * name, and writing a name again reuses its node.
 */
#include "framework/settings_tree.h"

#include <cstring>
#include <filesystem>

#include "framework/byte_cursor.h"
#include "framework/errors.h"
#include "framework/stream.h"
#include "framework/text_util.h"

using TKind = TQrGroupItem::TKind;

// Children are moved into a work list so that each node is destroyed with an empty Children
// vector; a chain thousands of groups deep then costs heap space, not stack depth.
TQrGroupItem::~TQrGroupItem() {
  // Free deep trees without recursion.
  std::vector<std::unique_ptr<TQrGroupItem>> pending;
  for (auto& child : Children)
    if (child) pending.push_back(std::move(child));
  while (!pending.empty()) {
    // The item is destroyed at the end of this iteration, after its own children have been moved
    // out onto the list.
    auto item = std::move(pending.back());
    pending.pop_back();
    for (auto& child : item->Children)
      if (child) pending.push_back(std::move(child));
  }
}

// Linear scan in insertion order; returns nullptr when no child matches.
TQrGroupItem* TQrGroupItem::FindChild(std::string_view name) const {
  for (auto& child : Children)
    if (SameText(child->Name, name)) return child.get();
  return nullptr;
}

// Appends without checking for an existing name, so callers search with FindChild first to avoid
// duplicates.
TQrGroupItem* TQrGroupItem::AddChild(std::string_view name) {
  auto child = std::make_unique<TQrGroupItem>();
  child->Parent = this;
  child->Name = name;
  Children.push_back(std::move(child));
  return Children.back().get();
}

TQrGroupItem* TQrGroupItem::SetValue(std::string_view name, TKind kind) {
  TQrGroupItem* item = FindChild(name);
  if (!item) item = AddChild(name);
  // Every earlier value is wiped, including a whole subtree: writing an integer under a name that
  // held a group drops that group's children.
  item->Children.clear();
  item->Bytes.clear();
  item->Integer = 0;
  item->Float = 0;
  item->Kind = kind;
  return item;
}

// A missing group is created even while reading, so the reads inside it return their defaults and
// the empty group is saved with the file later.
void TQrGroupReader::BeginGroup(std::string_view name) {
  TQrGroupItem* item = Current->FindChild(name);
  Current = item ? item : Current->AddChild(name);
}

// At the root the cursor stays put, so an extra EndGroup cannot leave the tree; the name is not
// checked.
void TQrGroupReader::EndGroup(std::string_view) {
  if (Current->Parent) Current = Current->Parent;
}

// The kind must match as well as the name: a value written with WriteInteger and read with
// ReadInt64 returns the default.
const TQrGroupItem* TQrGroupReader::Find(std::string_view name, TKind kind) const {
  const TQrGroupItem* item = Current->FindChild(name);
  return item && item->Kind == kind ? item : nullptr;
}

// Copies the smaller of count and the stored size; e.g. with 16 bytes stored and count 32, only
// the first 16 bytes of the buffer change.
void TQrGroupReader::ReadBinary(std::string_view name, void* buffer, int32_t count) {
  if (auto* item = Find(name, TKind::Binary); item && count > 0)
    std::memcpy(buffer, item->Bytes.data(), std::min<size_t>(size_t(count), item->Bytes.size()));
}

std::string TQrGroupReader::ReadString(std::string_view name, std::string_view def) {
  auto* item = Find(name, TKind::String);
  return item ? item->Bytes : std::string(def);
}

std::string TQrGroupReader::ReadShortString(std::string_view name, std::string_view def) {
  auto* item = Find(name, TKind::ShortString);
  return item ? item->Bytes : std::string(def);
}

uint8_t TQrGroupReader::ReadByte(std::string_view name, uint8_t def) {
  auto* item = Find(name, TKind::Byte);
  return item ? static_cast<uint8_t>(item->Integer) : def;
}

uint16_t TQrGroupReader::ReadWord(std::string_view name, uint16_t def) {
  auto* item = Find(name, TKind::Word);
  return item ? static_cast<uint16_t>(item->Integer) : def;
}

int32_t TQrGroupReader::ReadInteger(std::string_view name, int32_t def) {
  auto* item = Find(name, TKind::Integer);
  return item ? static_cast<int32_t>(item->Integer) : def;
}

int64_t TQrGroupReader::ReadInt64(std::string_view name, int64_t def) {
  auto* item = Find(name, TKind::Int64);
  return item ? item->Integer : def;
}

float TQrGroupReader::ReadSingle(std::string_view name, float def) {
  auto* item = Find(name, TKind::Single);
  return item ? static_cast<float>(item->Float) : def;
}

double TQrGroupReader::ReadDouble(std::string_view name, double def) {
  auto* item = Find(name, TKind::Double);
  return item ? static_cast<double>(item->Float) : def;
}

TExtended TQrGroupReader::ReadExtended(std::string_view name, TExtended def) {
  auto* item = Find(name, TKind::Extended);
  return item ? item->Float : def;
}

bool TQrGroupReader::ReadBoolean(std::string_view name, bool def) {
  auto* item = Find(name, TKind::Boolean);
  return item ? item->Integer != 0 : def;
}

void TQrGroupWriter::BeginGroup(std::string_view name) {
  TQrGroupItem* item = Current->FindChild(name);
  Current = item ? item : Current->AddChild(name);
}

void TQrGroupWriter::EndGroup(std::string_view) {
  if (Current->Parent) Current = Current->Parent;
}

// A zero or negative count stores an empty block.
void TQrGroupWriter::WriteBinary(std::string_view name, const void* bytes, int32_t count) {
  Current->SetValue(name, TKind::Binary)->Bytes.assign(static_cast<const char*>(bytes), count > 0 ? size_t(count) : 0);
}
void TQrGroupWriter::WriteString(std::string_view name, std::string_view value) {
  Current->SetValue(name, TKind::String)->Bytes = value;
}
// Cut to 255 bytes, the most a short string's one length byte can express on disk.
void TQrGroupWriter::WriteShortString(std::string_view name, std::string_view value) {
  Current->SetValue(name, TKind::ShortString)->Bytes = value.substr(0, 255);
}
void TQrGroupWriter::WriteByte(std::string_view name, uint8_t value) { Current->SetValue(name, TKind::Byte)->Integer = value; }
void TQrGroupWriter::WriteWord(std::string_view name, uint16_t value) { Current->SetValue(name, TKind::Word)->Integer = value; }
void TQrGroupWriter::WriteInteger(std::string_view name, int32_t value) {
  Current->SetValue(name, TKind::Integer)->Integer = value;
}
void TQrGroupWriter::WriteInt64(std::string_view name, int64_t value) { Current->SetValue(name, TKind::Int64)->Integer = value; }
void TQrGroupWriter::WriteSingle(std::string_view name, float value) { Current->SetValue(name, TKind::Single)->Float = value; }
void TQrGroupWriter::WriteDouble(std::string_view name, double value) { Current->SetValue(name, TKind::Double)->Float = value; }
void TQrGroupWriter::WriteExtended(std::string_view name, TExtended value) {
  Current->SetValue(name, TKind::Extended)->Float = value;
}
void TQrGroupWriter::WriteBoolean(std::string_view name, bool value) {
  Current->SetValue(name, TKind::Boolean)->Integer = value ? 1 : 0;
}

// RootItem is declared before the reader and writer, so it already exists when they take its
// pointer.
TQrGroupFiler::TQrGroupFiler(std::string path)
    : FilePath(std::move(path)),
      RootItem(std::make_unique<TQrGroupItem>()),
      GroupReader(RootItem.get()),
      GroupWriter(RootItem.get()) {}

// Nothing happens when there is no path or no file. After an error the nodes read so far stay, and
// both cursors go back to the root either way.
void TQrGroupFiler::LoadFile() {
  std::error_code ec;
  if (FilePath.empty() || !std::filesystem::exists(FilePath, ec)) return;
  try {
    TFileStream file(FilePath, TFileStream::TMode::Read);
    Load(file);
  } catch (const std::exception&) {
    // A broken settings file starts from what could be read.
  }
  GroupReader.Reset();
  GroupWriter.Reset();
}

void TQrGroupFiler::SaveFile() {
  if (FilePath.empty()) return;
  TSafeFileStream file(FilePath);
  Save(file);
  // Commit is reached only if Save returns; an exception from Save leaves it unrun.
  file.Commit();
}

TQrBinaryGroupFiler::TQrBinaryGroupFiler(std::string path, bool write_on_destroy)
    : TQrGroupFiler(std::move(path)), WriteOnDestroy(write_on_destroy) {
  LoadFile();
}

// Exceptions are swallowed here because a destructor must not throw.
TQrBinaryGroupFiler::~TQrBinaryGroupFiler() {
  if (!WriteOnDestroy) return;
  try {
    SaveFile();
  } catch (const std::exception&) {
    // Nothing sensible is left to do at program end.
  }
}

// Each record is a tag byte, a name-length byte, the name and a payload that depends on the tag.
// Groups and values that already exist under the same name are reused, so loading merges into the
// current tree.
void TQrBinaryGroupFiler::Load(TStream& stream) {
  stream.Seek(0);
  char head[15];
  if (stream.Read(head, 15) != 15 || std::string_view(head, 15) != BinaryStateHeader)
    throw EEmulatorError("TQrBinaryGroupFiler: Unkown header");
  std::vector<uint8_t> data = stream.ReadAll();
  TByteCursor in(data);
  auto take = [&](size_t count) { return in.Take(count); };
  auto little = [&](size_t count) { return in.Little(count); };
  TQrGroupItem* current = RootItem.get();
  // Counts the groups open at this point; each group start adds one and each matched end takes one
  // away.
  int depth = 0;
  while (!in.AtEnd()) {
    uint8_t tag = *take(1);
    size_t name_length = *take(1);
    std::string name(reinterpret_cast<const char*>(take(name_length)), name_length);
    if (tag == TagGroupStart) {
      if (depth >= MaxDepth) throw EEmulatorError("TQrBinaryGroupFiler: groups nested too deep");
      TQrGroupItem* item = current->FindChild(name);
      current = item ? item : current->AddChild(name);
      ++depth;
      continue;
    }
    if (tag == TagGroupEnd) {
      // End records at the root are ignored, so they neither fail nor move the cursor.
      if (current->Parent) {
        current = current->Parent;
        --depth;
      }
      continue;
    }
    // Any accepted tag that is not listed in the switch lands in its default branch: TagString
    // becomes a string and anything else a binary block.
    if (tag > TagShortString) throw EEmulatorError("TQrBinaryGroupFiler: Unknown ID = " + std::to_string(tag));
    // The payload is decoded into a scratch node first, so the tree is changed only by SetValue
    // below.
    TQrGroupItem value;
    switch (tag) {
      case TagByte: value.Kind = TKind::Byte; value.Integer = int64_t(little(1)); break;
      case TagWord: value.Kind = TKind::Word; value.Integer = int64_t(little(2)); break;
      // The four bytes are read unsigned and then reinterpreted as signed, so FF FF FF FF loads as
      // -1, not 4294967295.
      case TagInteger: value.Kind = TKind::Integer; value.Integer = static_cast<int32_t>(uint32_t(little(4))); break;
      case TagInt64: value.Kind = TKind::Int64; value.Integer = static_cast<int64_t>(little(8)); break;
      case TagSingle: {
        uint32_t bits = uint32_t(little(4));
        float f;
        std::memcpy(&f, &bits, 4);
        value.Kind = TKind::Single;
        value.Float = f;
        break;
      }
      case TagDouble: {
        uint64_t bits = little(8);
        double d;
        std::memcpy(&d, &bits, 8);
        value.Kind = TKind::Double;
        value.Float = d;
        break;
      }
      case TagExtended: value.Kind = TKind::Extended; value.Float = ExtendedFromBytes(take(10)); break;
      case TagBoolean: value.Kind = TKind::Boolean; value.Integer = *take(1) != 0; break;
      case TagShortString: {
        // One length byte, so a short string holds 0 to 255 bytes.
        size_t length = *take(1);
        value.Kind = TKind::ShortString;
        value.Bytes.assign(reinterpret_cast<const char*>(take(length)), length);
        break;
      }
      default: {
        size_t length = in.Length();
        value.Kind = tag == TagString ? TKind::String : TKind::Binary;
        value.Bytes.assign(reinterpret_cast<const char*>(take(length)), length);
        break;
      }
    }
    TQrGroupItem* item = current->SetValue(name, value.Kind);
    item->Bytes = std::move(value.Bytes);
    item->Integer = value.Integer;
    item->Float = value.Float;
  }
}

// Writes children in their stored order and recurses once per group, so the recursion depth equals
// the tree's depth.
static void SaveItems(const TQrGroupItem& group, TQrWriter& writer) {
  for (auto& child : group.Children) {
    const TQrGroupItem& c = *child;
    switch (c.Kind) {
      case TKind::Group:
        writer.BeginGroup(c.Name);
        SaveItems(c, writer);
        writer.EndGroup(c.Name);
        break;
      case TKind::Binary: writer.WriteBinary(c.Name, c.Bytes.data(), int32_t(c.Bytes.size())); break;
      case TKind::String: writer.WriteString(c.Name, c.Bytes); break;
      case TKind::ShortString: writer.WriteShortString(c.Name, c.Bytes); break;
      case TKind::Byte: writer.WriteByte(c.Name, uint8_t(c.Integer)); break;
      case TKind::Word: writer.WriteWord(c.Name, uint16_t(c.Integer)); break;
      case TKind::Integer: writer.WriteInteger(c.Name, int32_t(c.Integer)); break;
      case TKind::Int64: writer.WriteInt64(c.Name, c.Integer); break;
      case TKind::Single: writer.WriteSingle(c.Name, float(c.Float)); break;
      case TKind::Double: writer.WriteDouble(c.Name, double(c.Float)); break;
      case TKind::Extended: writer.WriteExtended(c.Name, c.Float); break;
      case TKind::Boolean: writer.WriteBoolean(c.Name, c.Integer != 0); break;
    }
  }
}

// Rewinds the stream first, then writes the whole tree from the root.
void TQrBinaryGroupFiler::Save(TStream& stream) {
  stream.Seek(0);
  TQrBinaryWriter writer(&stream);
  SaveItems(*RootItem, writer);
}
