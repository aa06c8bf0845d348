#pragma once
// Spectrum poke files: named cheats, each a list of bytes to write into the
// machine's memory and the bytes they replace.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TMemory;

struct TZXPoke {
  static constexpr uint8_t AbsoluteBit = 8;
  uint8_t Bank = 0;  // RAM page 0-7, or with bit 3 set: the address as the processor sees it
  uint16_t Address = 0;
  uint8_t Value = 0;
  uint8_t Restore = 0;
  bool Absolute() const { return (Bank & AbsoluteBit) != 0; }
};

struct TZXCheat {
  std::string Name;
  std::vector<TZXPoke> Pokes;
};

class TZXPokeFile {
 public:
  // Lines "N<name>" start a cheat, "M" and "Z" lines (the last) are its pokes
  // with the bank in columns 2-4, the address in 6-10, the value in 12-14 and
  // the restore value in 16-18. Reading stops quietly at the first line that
  // does not fit (the closing "Y" line, a bad field, a bank above 15); a
  // cheat cut short is dropped.
  static std::vector<TZXCheat> Parse(std::string_view text);
  // Throws EEmulatorError when the file cannot be read.
  static std::vector<TZXCheat> Load(const std::string& file_name);
};

// Where a poke lands in a Spectrum's memory block. banks is the 128-type
// paging (the block offsets seen at 0000h, 4000h, 8000h and C000h), or null
// for a 48K-type machine. No offset for a target outside the block or in the
// ROM below 4000h.
std::optional<int32_t> ZXPokeOffset(const TZXPoke& poke, const std::array<int32_t, 4>* banks, int32_t block_size);

// A cheat is on when every poke's byte holds its value, off when every one
// holds its restore value, and mixed otherwise. Pokes that land nowhere
// (ROM, outside the block) take no part.
enum class TZXCheatState { Off, On, Mixed };
TZXCheatState ZXCheatState(const TZXCheat& cheat, const TMemory& memory, const std::array<int32_t, 4>* banks);
// Writes each poke's value (on) or restore value (off).
void ZXApplyCheat(const TZXCheat& cheat, TMemory& memory, const std::array<int32_t, 4>* banks, bool on);
