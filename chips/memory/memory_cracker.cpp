/*
 * Searches a raw byte block for a variable. Search records each offset whose bytes, read as each
 * type chosen in TypeSet, equal SearchValue, or every offset and type for an unknown value. Each
 * Sieve then rereads those offsets and keeps the candidates that still match or that changed as
 * CompareMode asks. Chosen candidates become watch entries, which Freeze writes back into the
 * block on each call and which save to and load from a text file. Only offsets are kept, so each
 * call must be given the same block.
 */
#include "chips/memory/memory_cracker.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "framework/folders.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "framework/text_util.h"

TCrackBlock CrackBlockOf(TMemory& memory) {
  // A negative size is taken as 0, so the block looks empty and every operation on it returns at
  // once.
  return {memory.Data(), static_cast<uint32_t>(std::max(memory.Size(), 0))};
}

int CrackTypeWidth(uint8_t type) {
  switch (type) {
    case CrackByte:
    case CrackShortInt:
      return 1;
    case CrackWord:
    case CrackSmallInt:
      return 2;
    case CrackLongWord:
    case CrackLongInt:
      return 4;
    // The BCD type numbers and any unknown ones get width 0, so Freeze writes nothing for such a
    // watch.
    default:
      return 0;
  }
}

uint32_t CrackMask(uint32_t value, uint8_t type) {
  switch (CrackTypeWidth(type)) {
    case 1:
      return value & 0xFF;
    case 2:
      return value & 0xFFFF;
    case 4:
      return value;
    default:
      return 0;
  }
}

int64_t CrackExtend(uint32_t value, uint8_t type) {
  switch (type) {
    case CrackByte:
      return value & 0xFF;
    case CrackWord:
      return value & 0xFFFF;
    case CrackLongWord:
      return value;
    case CrackShortInt:
      return static_cast<int8_t>(value);
    case CrackSmallInt:
      return static_cast<int16_t>(value);
    case CrackLongInt:
      return static_cast<int32_t>(value);
    default:
      return 0;
  }
}

uint32_t CrackReadLong(const TCrackBlock& block, uint32_t offset) {
  const uint8_t* d = block.Data;
  // The Size test comes first so that Size - 4 cannot wrap around for blocks under four bytes.
  if (block.Size >= 4 && offset <= block.Size - 4)
    return d[offset] | d[offset + 1] << 8 | d[offset + 2] << 16 | uint32_t(d[offset + 3]) << 24;
  uint32_t value = 0;
  // Near the end the bytes wrap: in a 10-byte block, offset 8 reads bytes 8, 9, 0 and 1. The
  // 64-bit sum keeps offset + k from overflowing.
  for (uint32_t k = 0; k < 4; ++k) value |= uint32_t(d[(uint64_t(offset) + k) % block.Size]) << (8 * k);
  return value;
}

namespace {

// Bit t selects type t, so CrackUnsignedTypes 0xC7 has bits 0, 1, 2, 6 and 7: the unsigned types
// and both BCD bits.
bool InTypeSet(uint8_t set, int type) { return (set >> type) & 1; }

bool MatchesExact(uint32_t value, uint8_t type, int64_t wanted) {
  // Unsigned types never match a negative value, so 255 matches byte 0xFF while -1 does not.
  if (type <= CrackLongWord) return wanted >= 0 && int64_t(CrackMask(value, type)) == wanted;
  // Signed types compare sign-extended, so -1 matches 0xFF as a short int and 0xFFFF as a small
  // int.
  return CrackExtend(value, type) == wanted;
}

}  // namespace

void TMemoryCracker::Search(const TCrackBlock& block) {
  Candidates.clear();
  if (block.Size == 0 || block.Data == nullptr) return;
  if (SearchMode != ExactValue && SearchMode != UnknownValue) return;
  int types[CrackSearchableTypes];
  int type_count = 0;
  for (int t = 0; t < CrackSearchableTypes; ++t)
    if (InTypeSet(TypeSet, t)) types[type_count++] = t;
  for (uint32_t i = 0; i < block.Size; ++i) {
    // One four-byte read per offset serves every type, and narrower types use its low bytes.
    uint32_t c = CrackReadLong(block, i);
    for (int k = 0; k < type_count; ++k) {
      auto type = static_cast<uint8_t>(types[k]);
      auto width = static_cast<uint32_t>(CrackTypeWidth(type));
      // A value that would run past the end is not offered, so Search never wraps. Testing Size
      // first keeps Size - width from underflowing.
      if (block.Size < width || i > block.Size - width) continue;
      // An unknown value stores the whole 32-bit read, and Sieve later extends it by the
      // candidate's type.
      if (SearchMode == UnknownValue)
        Candidates.push_back({i, c, type});
      else if (MatchesExact(c, type, SearchValue))
        Candidates.push_back({i, CrackMask(c, type), type});
    }
  }
}

void TMemoryCracker::Sieve(const TCrackBlock& block) {
  if (block.Size == 0 || block.Data == nullptr) return;
  if (SearchMode != ExactValue && SearchMode != UnknownValue) return;
  // Kept candidates stay in order; visiting from the end as the window did
  // gives the same list.
  size_t kept = 0;
  for (size_t n = 0; n < Candidates.size(); ++n) {
    TCandidate candidate = Candidates[n];
    // The modulo keeps the read inside a block that has shrunk since Search.
    uint32_t raw = CrackReadLong(block, candidate.Address % block.Size);
    int64_t current = CrackExtend(raw, candidate.Type);
    bool keep;
    if (SearchMode == ExactValue) {
      // The comparison uses the current SearchValue, so the value can be changed between sieves to
      // follow a variable.
      keep = current == SearchValue;
    } else {
      int64_t old = CrackExtend(candidate.Value, candidate.Type);
      switch (CompareMode) {
        case Changed:
          keep = current != old;
          break;
        case Unchanged:
          keep = current == old;
          break;
        case Increased:
          keep = current > old;
          break;
        case Decreased:
          keep = current < old;
          break;
        default:
          keep = false;
      }
      // The new reading becomes the reference, so each sieve compares with the previous one rather
      // than with the first search.
      candidate.Value = raw;
    }
    if (keep) Candidates[kept++] = candidate;
  }
  Candidates.resize(kept);
}

void TMemoryCracker::Freeze(const TCrackBlock& block) {
  if (block.Size == 0 || block.Data == nullptr) return;
  for (const TWatch& watch : Watches) {
    if (!watch.Frozen) continue;
    int width = CrackTypeWidth(watch.ValueType);
    // Writes the low width bytes little-endian, wrapping at the end of the block the same way
    // CrackReadLong reads.
    for (int k = 0; k < width; ++k)
      block.Data[(uint64_t(watch.Address) + uint64_t(k)) % block.Size] = static_cast<uint8_t>(watch.Value >> (8 * k));
  }
}

void TMemoryCracker::AddWatch(uint32_t address, uint8_t type, int64_t value, bool frozen,
                              const std::string& description) {
  // The limit is checked before the address match, so a full list also ignores updates to existing
  // entries.
  if (WatchCount() >= MaxWatches) return;
  uint32_t masked = CrackMask(static_cast<uint32_t>(value), type);
  for (TWatch& watch : Watches)
    if (watch.Address == address && watch.ValueType == type) {
      watch.Value = masked;
      return;
    }
  TWatch watch;
  watch.Address = address;
  watch.Value = masked;
  watch.Frozen = frozen;
  watch.Description = description;
  watch.ValueType = type;
  Watches.push_back(std::move(watch));
}

void TMemoryCracker::AddCandidates(int first, int last) {
  first = std::max(first, 0);
  // An empty list gives last -1, so the loop adds nothing.
  last = std::min(last, CandidateCount() - 1);
  for (int n = first; n <= last; ++n) {
    const TCandidate& c = Candidates[static_cast<size_t>(n)];
    AddWatch(c.Address, c.Type, CrackExtend(c.Value, c.Type));
  }
}

bool TMemoryCracker::SetWatchValueText(int index, const std::string& text) {
  std::optional<int64_t> value = ParseInt64(Trim(text));
  if (!value || index < 0 || index >= WatchCount()) return false;
  TWatch& watch = Watch(index);
  // Text is cut to the type's width: 256 for a byte stores 0, and -1 for a word stores 0xFFFF.
  watch.Value = CrackMask(static_cast<uint32_t>(*value), watch.ValueType);
  return true;
}

void TMemoryCracker::SaveWatchList(const std::string& file_name) const {
  TSafeFileStream file(file_name);
  TQrTextWriter writer(&file);
  writer.BeginGroup("MemoryCracker");
  writer.WriteInteger("Count", WatchCount());
  for (int n = 0; n < WatchCount(); ++n) {
    const TWatch& watch = Watch(n);
    writer.BeginGroup("Variable" + std::to_string(n));
    // Addresses and values are unsigned 32-bit; the integer key keeps their bits.
    writer.WriteInteger("Address", static_cast<int32_t>(watch.Address));
    writer.WriteInteger("Value", static_cast<int32_t>(watch.Value));
    writer.WriteBoolean("Frozen", watch.Frozen);
    writer.WriteString("Description", watch.Description);
    writer.WriteInteger("ValueType", watch.ValueType);
    writer.EndGroup("Variable" + std::to_string(n));
  }
  writer.EndGroup("MemoryCracker");
  file.Commit();
}

void TMemoryCracker::LoadWatchList(const std::string& file_name) {
  if (!FileExists(file_name)) return;
  TFileStream file(file_name, TFileStream::TMode::Read);
  TQrGroupTextReader reader(&file);
  // The list is cleared first so the file replaces it. Repeated address and type pairs in the file
  // collapse into one entry through AddWatch.
  Watches.clear();
  reader.BeginGroup("MemoryCracker");
  // The count comes from the file: no more entries than the list can hold.
  int count = std::clamp(reader.ReadInteger("Count", 0), 0, MaxWatches);
  for (int n = 0; n < count; ++n) {
    std::string group = "Variable" + std::to_string(n);
    reader.BeginGroup(group);
    auto address = static_cast<uint32_t>(reader.ReadInteger("Address", 0));
    auto value = static_cast<uint32_t>(reader.ReadInteger("Value", 0));
    bool frozen = reader.ReadBoolean("Frozen", false);
    std::string description = reader.ReadString("Description", "");
    int32_t type = reader.ReadInteger("ValueType", 0);
    if (type < 0 || type > 255) type = 255;  // no such type: neither shown as a number nor frozen
    reader.EndGroup(group);
    AddWatch(address, static_cast<uint8_t>(type), value, frozen, description);
  }
  reader.EndGroup("MemoryCracker");
}
