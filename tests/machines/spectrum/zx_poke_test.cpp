/*
 * Checks the poke-file cheats: how they are parsed from text, how a poke resolves to a memory
 * offset, and how cheats are applied and their state read back. It also runs them through the
 * manager on 128K and 48K machines and runs the memory cracker's search, sieve and freeze. In the
 * text, N lines name a cheat, M lines add pokes, a Z line holds a cheat's last poke and Y ends the
 * file. Each poke line gives bank, address, value and the byte to restore. Offsets depend on the
 * current Banks array, or on none for the 48K.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "chips/memory/memory.h"
#include "chips/memory/memory_cracker.h"
#include "framework/machine_registry.h"
#include "framework/stream.h"
#include "machines/spectrum/zx_poke_file.h"
#include "machines/spectrum/zx_poke_manager.h"
#include "machines/spectrum/zx_spectrum128.h"

namespace {

// Reduces cheats to their names so whole results compare in one assertion.
std::vector<std::string> Names(const std::vector<TZXCheat>& cheats) {
  std::vector<std::string> names;
  for (const TZXCheat& cheat : cheats) names.push_back(cheat.Name);
  return names;
}

}  // namespace

TEST(ZXPokeFile, ParsesCheatsUntilTheEnd) {
  const char* text =
      "NInfinite lives\r\n"
      "M  8 35136   0  53\r\n"
      "Z  8 35137 256 201\r\n"
      "NPage three\n"
      "Z  3 49152 255   1\n"
      "Y\r\n"
      "NAfter the end\r\n"
      "Z  8 30000   1   2\r\n";
  // Parsing stops at Y, so the cheat after it is never read.
  std::vector<TZXCheat> cheats = TZXPokeFile::Parse(text);
  ASSERT_EQ(Names(cheats), (std::vector<std::string>{"Infinite lives", "Page three"}));
  ASSERT_EQ(cheats[0].Pokes.size(), 2u);
  EXPECT_EQ(cheats[0].Pokes[0].Bank, 8);
  EXPECT_EQ(cheats[0].Pokes[0].Address, 35136);
  EXPECT_EQ(cheats[0].Pokes[0].Value, 0);
  EXPECT_EQ(cheats[0].Pokes[0].Restore, 53);
  EXPECT_EQ(cheats[0].Pokes[1].Value, 50);  // 256 stands for 50
  EXPECT_EQ(cheats[1].Pokes[0].Bank, 3);
  // Bank 3 names a RAM page. Banks 8 and 15 are taken as processor addresses, and bank 16 is
  // rejected.
  EXPECT_FALSE(cheats[1].Pokes[0].Absolute());
  EXPECT_EQ(cheats[1].Pokes[0].Address, 49152);
}

TEST(ZXPokeFile, StopsAtLinesThatDoNotFit) {
  struct Row {
    const char* text;
    std::vector<std::string> names;
  } rows[] = {
      {"", {}},
      {"NOne\r\nZ  8 30000   1   2\r\nNTwo\r\nM  8 30000   1   2\r\n", {"One"}},  // no "Z": dropped
      {"NOne\r\nZ  8 30000   1   2\r\nM  8 30000   1   2\r\n", {"One"}},        // poke outside a cheat
      {"NOne\r\nZ  8 30000   1\r\n", {}},                                        // short line
      {"NOne\r\nZ  8 3x000   1   2\r\n", {}},                                    // not an integer
      {"NOne\r\nZ 16 30000   1   2\r\n", {}},                                    // unknown bank
      {"NOne\r\nZ -1 30000   1   2\r\n", {}},
      {"NOne\r\nZ  8 30000 257   2\r\n", {}},                                    // not a byte
      {"NOne\r\nZ  8 30000   1 256\r\n", {}},
      {"NOne\r\nNTwo\r\nZ  8 30000   1   2\r\n", {}},
      {"NOne\r\n\r\nZ  8 30000   1   2\r\n", {}},
      {"N\r\nZ 15 99999   0   0", {""}},  // no final line break; bank 15 is absolute
  };
  // A bad line stops parsing: finished cheats stay and the open one is lost. An empty name is
  // accepted, as is a last line without a line break.
  for (const Row& row : rows) EXPECT_EQ(Names(TZXPokeFile::Parse(row.text)), row.names) << row.text;
}

TEST(ZXPokeFile, TargetOffsets) {
  // The banks follow the 128K layout with page 7 at C000h and the second ROM at 0000h.
  std::array<int32_t, 4> banks = {0x20000, 0x14000, 0x8000, 0x1C000};  // page 7 at C000h
  struct Row {
    uint8_t bank;
    uint16_t address;
    bool paged;
    int32_t offset;  // -1: no target
  } rows[] = {
      {8, 0x8000, false, 0x8000},   {0, 0xC123, false, 0xC123},  // 48K: the bank is ignored
      {8, 0x3FFF, false, -1},       {8, 0x3FFF, true, -1},       // never the ROM
      {8, 0xC001, true, 0x1C001},   {8, 0x4000, true, 0x14000},  // absolute: as the processor sees it
      {3, 0xC001, true, 0xC001},    {7, 0x0005, true, 0x1C005},  // RAM page by number
      {15, 0x8000, true, 0x8000},
  };
  for (const Row& row : rows) {
    TZXPoke poke{row.bank, row.address, 1, 0};
    // A null bank array stands for the 48K, where the address is the offset. The last argument
    // bounds the result: 1C000h fits under 28000h but not under 10000h.
    auto offset = ZXPokeOffset(poke, row.paged ? &banks : nullptr, 0x28000);
    // Bank 7 with address 0005h gives 7 × 4000h + 5 = 1C005h, because only the address within the
    // 16K page counts. An absolute 4000h goes through window 1 to 14000h.
    EXPECT_EQ(offset.value_or(-1), row.offset) << int(row.bank) << " " << row.address;
  }
  // A page past a small block lands nowhere.
  EXPECT_FALSE(ZXPokeOffset(TZXPoke{7, 0xC000, 1, 0}, &banks, 0x10000));
}

TEST(ZXPokeFile, ApplyAndState) {
  TMemory memory(nullptr, "Memory");
  memory.SetSize(0x10000);
  // The third poke is below 4000h, so it is never written and its byte does not affect the state.
  TZXCheat cheat{"Lives", {{8, 0x8000, 0, 53}, {8, 0x8001, 201, 58}, {8, 0x0000, 1, 2}}};
  memory.SetByte(0x8000, 53);
  memory.SetByte(0x8001, 58);
  // Off means every written byte still holds its restore value.
  EXPECT_EQ(ZXCheatState(cheat, memory, nullptr), TZXCheatState::Off);
  ZXApplyCheat(cheat, memory, nullptr, true);
  EXPECT_EQ(memory.GetByte(0x8000), 0);
  EXPECT_EQ(memory.GetByte(0x8001), 201);
  EXPECT_EQ(memory.GetByte(0x0000), 0);  // ROM untouched
  EXPECT_EQ(ZXCheatState(cheat, memory, nullptr), TZXCheatState::On);
  memory.SetByte(0x8001, 58);
  // Mixed covers both cases: some bytes on and some off, and a byte matching neither.
  EXPECT_EQ(ZXCheatState(cheat, memory, nullptr), TZXCheatState::Mixed);
  memory.SetByte(0x8001, 7);
  memory.SetByte(0x8000, 53);
  EXPECT_EQ(ZXCheatState(cheat, memory, nullptr), TZXCheatState::Mixed);  // a byte matching neither
  // Switching off writes the restore values back.
  ZXApplyCheat(cheat, memory, nullptr, false);
  EXPECT_EQ(memory.GetByte(0x8001), 58);
  EXPECT_EQ(ZXCheatState(cheat, memory, nullptr), TZXCheatState::Off);
}

TEST(ZXPokeManager, PokesOnSpectrumModels) {
  // The process id keeps parallel runs from sharing one temporary file.
  std::string path = testing::TempDir() + "pokes_" + std::to_string(::getpid()) + ".pok";
  std::string text = "NAbsolute\r\nM  8 49152  11   0\r\nZ  8  1000  12   0\r\nNPage one\r\nZ  1 49153  13   0\r\nY\r\n";
  WriteWholeFile(path, text.data(), text.size());
  TZXPokeManager pokes;
  pokes.LoadFromFile(path);
  ASSERT_EQ(pokes.Cheats.size(), 2u);

  auto build = [](const char* name) {
    std::unique_ptr<TMachine> machine = CreateMachine(*FindMachineClass(name));
    // The generic holder gives up the machine, and the typed pointer takes ownership.
    return std::unique_ptr<TZXSpectrum48>(dynamic_cast<TZXSpectrum48*>(machine.release()));
  };
  auto m128 = build("TZXSpectrum128");
  m128->WritePort(0x7FFD, 0x16);  // page 6 at C000h, the second ROM at 0000h
  TMemory& memory = *m128->Memory();
  const uint8_t rom_byte = memory.GetByte(0x24000 + 1000);
  pokes.SetCheat(*m128, 0, true);
  // Absolute C000h goes through window 3, page 6, to 18000h.
  EXPECT_EQ(memory.GetByte(6 * 0x4000), 11);  // where the processor sees C000h
  EXPECT_EQ(memory.GetByte(0), 0);            // not page 0 as a flat address would say
  // The poke at 1000 lies below 4000h. Neither the ROM nor RAM page 0 at that offset changes.
  EXPECT_EQ(memory.GetByte(0x24000 + 1000), rom_byte);
  EXPECT_EQ(memory.GetByte(1000), 0);
  EXPECT_EQ(pokes.State(*m128, 0), TZXCheatState::On);
  pokes.SetCheat(*m128, 1, true);
  // Bank 1 with address 49153 goes to page 1 plus 1: 4001h.
  EXPECT_EQ(memory.GetByte(1 * 0x4000 + 1), 13);
  EXPECT_EQ(pokes.State(*m128, 1), TZXCheatState::On);
  pokes.SetCheat(*m128, 0, false);
  EXPECT_EQ(memory.GetByte(6 * 0x4000), 0);
  EXPECT_EQ(pokes.State(*m128, 0), TZXCheatState::Off);

  auto m48 = build("TZXSpectrum48");
  pokes.SetCheat(*m48, 1, true);  // the bank means nothing on the 48K
  EXPECT_EQ(m48->Memory()->GetByte(49153), 13);
  std::filesystem::remove(path);
}

TEST(ZXPokeManager, CrackerOnAMachineMemory) {
  std::unique_ptr<TMachine> machine = CreateMachine(*FindMachineClass("TZXSpectrum48"));
  auto& spectrum = dynamic_cast<TZXSpectrum48&>(*machine);
  TMemory& memory = *spectrum.Memory();
  memory.SetByte(0x9000, 3);  // lives
  TMemoryCracker cracker;
  cracker.TypeSet = 1 << CrackByte;
  cracker.SearchValue = 3;
  // Only the byte type is searched, because TypeSet has just the CrackByte bit.
  cracker.Search(memory);
  ASSERT_GE(cracker.CandidateCount(), 1);
  memory.SetByte(0x9000, 2);
  cracker.SearchValue = 2;
  // The sieve keeps the candidates that now hold 2, leaving only 9000h.
  cracker.Sieve(memory);
  ASSERT_EQ(cracker.CandidateCount(), 1);
  EXPECT_EQ(cracker.Candidate(0).Address, 0x9000u);
  cracker.AddAllCandidates();
  cracker.Watch(0).Frozen = true;
  ASSERT_TRUE(cracker.SetWatchValueText(0, "9"));
  // Freezing writes the watch's value, 9, into the frozen address.
  cracker.Freeze(memory);
  EXPECT_EQ(memory.GetByte(0x9000), 9);
}
