/*
 * Reads poke files line by line into cheats and maps each poke to an offset in the machine's
 * memory block. Parse checks each line's fixed columns through ParsePoke and Field. ZXPokeOffset
 * turns bank and address into a block offset. ZXCheatState reads at that offset and ZXApplyCheat
 * writes there, so both skip the same pokes.
 */
#include "machines/spectrum/zx_poke_file.h"

#include "chips/memory/memory.h"
#include "framework/stream.h"
#include "framework/text_util.h"

namespace {

// A field at fixed 1-based columns [first, last], as an integer in [low, high].
std::optional<int32_t> Field(std::string_view line, size_t first, size_t last, int32_t low, int32_t high) {
  // A line too short to reach the last column fails the field instead of reading past its end;
  // substr starts at first - 1 because columns are 1-based, so columns 6-10 give substr(5, 5).
  if (line.size() < last) return std::nullopt;
  std::optional<int32_t> value = ParseInteger(Trim(line.substr(first - 1, last - first + 1)));
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::optional<TZXPoke> ParsePoke(std::string_view line) {
  // Banks up to 15 are allowed so that AbsoluteBit (8) can be set; 0-7 are relative RAM pages.
  auto bank = Field(line, 2, 4, 0, 15);
  auto address = Field(line, 6, 10, 0, 99999);
  // 256 asks for a value in other programs; here it stands for 50.
  auto value = Field(line, 12, 14, 0, 256);
  auto restore = Field(line, 16, 18, 0, 255);
  if (!bank || !address || !value || !restore) return std::nullopt;
  TZXPoke poke;
  poke.Bank = static_cast<uint8_t>(*bank);
  // Addresses up to 99999 are accepted and wrapped to 16 bits: 70000 becomes 70000 - 65536 = 4464.
  poke.Address = static_cast<uint16_t>(*address & 0xFFFF);
  poke.Value = static_cast<uint8_t>(*value == 256 ? 50 : *value);
  poke.Restore = static_cast<uint8_t>(*restore);
  return poke;
}

}  // namespace

std::vector<TZXCheat> TZXPokeFile::Parse(std::string_view text) {
  std::vector<TZXCheat> cheats;
  TZXCheat current;
  bool in_cheat = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // CRLF line ends lose the carriage return before the column checks.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!in_cheat) {
      // Outside a cheat only an N line is taken; any other line, including an empty one, ends
      // reading.
      if (line.empty() || line[0] != 'N') break;
      current = TZXCheat{std::string(line.substr(1)), {}};
      in_cheat = true;
      continue;
    }
    if (line.empty() || (line[0] != 'M' && line[0] != 'Z')) break;
    std::optional<TZXPoke> poke = ParsePoke(line);
    if (!poke) break;
    current.Pokes.push_back(*poke);
    // current is pushed only here, so the pokes gathered since its N line are lost on any earlier
    // break.
    if (line[0] == 'Z') {
      cheats.push_back(std::move(current));
      in_cheat = false;
    }
  }
  return cheats;
}

std::vector<TZXCheat> TZXPokeFile::Load(const std::string& file_name) {
  std::vector<uint8_t> bytes = ReadWholeFile(file_name);
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<int32_t> ZXPokeOffset(const TZXPoke& poke, const std::array<int32_t, 4>* banks, int32_t block_size) {
  int64_t offset;
  if (banks == nullptr || poke.Absolute()) {
    // The ROM is never patched; on a 128-type model the address goes through
    // the current paging, as the processor would write it.
    if (poke.Address < 0x4000) return std::nullopt;
    // On a 128-type machine, address C123h with banks[3] = 1C000h gives 1C000h + 0123h = 1C123h.
    offset = banks == nullptr ? poke.Address : int64_t((*banks)[poke.Address >> 14]) + (poke.Address & 0x3FFF);
  } else {
    // Relative pokes ignore the address's top two bits: bank 3 with address C010h gives 3 * 4000h
    // + 0010h = C010h.
    offset = int64_t(poke.Bank) * 0x4000 + (poke.Address & 0x3FFF);
  }
  if (offset < 0 || offset >= block_size) return std::nullopt;
  return static_cast<int32_t>(offset);
}

TZXCheatState ZXCheatState(const TZXCheat& cheat, const TMemory& memory, const std::array<int32_t, 4>* banks) {
  bool all_on = true, all_off = true, any = false;
  for (const TZXPoke& poke : cheat.Pokes) {
    std::optional<int32_t> offset = ZXPokeOffset(poke, banks, memory.Size());
    if (!offset) continue;
    any = true;
    uint8_t current = memory.GetByte(*offset);
    if (current == poke.Value) {
      all_off = false;
    } else if (current == poke.Restore) {
      all_on = false;
    } else {
      all_on = all_off = false;
    }
  }
  // A cheat with no poke inside the block reports off.
  if (!any) return TZXCheatState::Off;
  if (all_on) return TZXCheatState::On;
  if (all_off) return TZXCheatState::Off;
  return TZXCheatState::Mixed;
}

void ZXApplyCheat(const TZXCheat& cheat, TMemory& memory, const std::array<int32_t, 4>* banks, bool on) {
  for (const TZXPoke& poke : cheat.Pokes)
    if (std::optional<int32_t> offset = ZXPokeOffset(poke, banks, memory.Size()))
      memory.SetByte(*offset, on ? poke.Value : poke.Restore);
}
