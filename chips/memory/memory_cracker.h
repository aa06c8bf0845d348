#pragma once
// The memory search behind the cracker window: finds a game variable by
// searching a memory block for a value and narrowing the candidates as the
// value changes; found variables go to a watch list that can be frozen,
// saved and loaded. Works on any memory block, so on any machine.
#include <cstdint>
#include <string>
#include <vector>

class TMemory;

// Value types by number; the set of searched types is a mask of their bits.
enum TCrackValueType : uint8_t {
  CrackByte = 0,
  CrackWord = 1,
  CrackLongWord = 2,
  CrackShortInt = 3,
  CrackSmallInt = 4,
  CrackLongInt = 5,
};
// Selectable in the type set but never searched.
inline constexpr uint8_t CrackTypeBitBCD = 64, CrackTypeBitCompactBCD = 128;
inline constexpr uint8_t CrackUnsignedTypes = 0xC7, CrackSignedTypes = 0x38, CrackAllTypes = 0xFF;
inline constexpr int CrackSearchableTypes = 6;

// A block of bytes searched as it is; the cracker never keeps it.
struct TCrackBlock {
  uint8_t* Data = nullptr;
  uint32_t Size = 0;
};
TCrackBlock CrackBlockOf(TMemory& memory);

// Bytes a type occupies (0 for the unsearched ones).
int CrackTypeWidth(uint8_t type);
// Keeps the bits of the type's width; 0 for unknown types.
uint32_t CrackMask(uint32_t value, uint8_t type);
// Zero-extended for the unsigned types, sign-extended for the signed ones.
int64_t CrackExtend(uint32_t value, uint8_t type);
// The little-endian 32-bit value at an offset, each byte's offset taken
// modulo the block size (the block must not be empty).
uint32_t CrackReadLong(const TCrackBlock& block, uint32_t offset);

class TMemoryCracker {
 public:
  enum TSearchMode : uint8_t { ExactValue = 0, SequenceOfValues = 1, RangeOfValues = 2, UnknownValue = 3 };
  enum TCompareMode : uint8_t { Changed = 0, Unchanged = 1, Increased = 2, Decreased = 3 };

  struct TCandidate {
    uint32_t Address;
    uint32_t Value;
    uint8_t Type;
  };
  struct TWatch {
    uint32_t Address = 0;
    uint32_t Value = 0;
    bool Frozen = false;
    std::string Description;
    uint8_t ValueType = 0;
  };

  static constexpr int MaxWatches = 1000;

  // An empty block finds nothing and keeps nothing: there is no offset to take
  // modulo its size.
  void Search(const TCrackBlock& block);
  void Sieve(const TCrackBlock& block);
  void Freeze(const TCrackBlock& block);
  void Search(TMemory& memory) { Search(CrackBlockOf(memory)); }
  void Sieve(TMemory& memory) { Sieve(CrackBlockOf(memory)); }
  void Freeze(TMemory& memory) { Freeze(CrackBlockOf(memory)); }

  // Copies candidates first..last (inclusive, clipped to the list) into the
  // watch list.
  void AddCandidates(int first, int last);
  void AddAllCandidates() { AddCandidates(0, CandidateCount() - 1); }
  // Ignored when the list is full; an entry with the same address and type
  // takes the new value instead of a second entry.
  void AddWatch(uint32_t address, uint8_t type, int64_t value, bool frozen = false,
                const std::string& description = {});
  void ClearWatchList() { Watches.clear(); }
  // The text state format: group "MemoryCracker" with "Count" and one group
  // "Variable<n>" per entry. Saving throws when the file cannot be written.
  void SaveWatchList(const std::string& file_name) const;
  // A missing file changes nothing; an existing one replaces the list.
  void LoadWatchList(const std::string& file_name);
  // A value typed into the watch list: masked for the entry's type; text
  // that is not an integer is ignored (returns false).
  bool SetWatchValueText(int index, const std::string& text);

  int CandidateCount() const { return static_cast<int>(Candidates.size()); }
  const TCandidate& Candidate(int index) const { return Candidates.at(static_cast<size_t>(index)); }
  int WatchCount() const { return static_cast<int>(Watches.size()); }
  TWatch& Watch(int index) { return Watches.at(static_cast<size_t>(index)); }
  const TWatch& Watch(int index) const { return Watches.at(static_cast<size_t>(index)); }

  TSearchMode SearchMode = ExactValue;
  uint8_t TypeSet = CrackAllTypes;
  int64_t SearchValue = 0;
  TCompareMode CompareMode = Changed;

 private:
  std::vector<TCandidate> Candidates;
  std::vector<TWatch> Watches;
};
