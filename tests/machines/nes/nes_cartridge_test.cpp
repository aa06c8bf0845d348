// Cartridges: the iNES header cases, the PRG/CHR pair, mapper 0 and the
// serial-loaded mapper 1 on a hand-built 128 KiB cartridge, and the reset
// that keeps the cartridge.
#include <gtest/gtest.h>

#include <filesystem>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/errors.h"
#include "framework/machine_registry.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/stream.h"
#include "machines/nes/nes_cartridge.h"
#include "machines/nes/nes_cartridge_image.h"
#include "machines/nes/nes_ines_importer.h"
#include "machines/nes/nes_prgchr_importer.h"
#include "tests/machines/nes/nes_test_support.h"

namespace {

// The registry returns a TMachine; releasing it into a TNES pointer hands ownership over. This
// relies on the "TNES" class creating a TNES.
std::unique_ptr<TNES> MakeConsole() {
  std::unique_ptr<TMachine> machine = CreateMachine(*FindMachineClass("TNES"));
  return std::unique_ptr<TNES>(static_cast<TNES*>(machine.release()));
}

// Every 4 KiB page of the program starts with its own number.
std::vector<uint8_t> NumberedProgram(size_t size) {
  // Byte 1 of page 0 is the jump's operand low byte, and writing 0 there leaves JMP C000h as it
  // was. Later pages carry their number at byte 1, which is where ProgramPages reads it.
  std::vector<uint8_t> prg = MakeProgram({0x4C, 0x00, 0xC0}, 0xEA, size);  // JMP C000h
  for (size_t page = 0; page < size / 4096; ++page) prg[page * 4096 + 1] = static_cast<uint8_t>(page);
  return prg;
}

// Every 1 KiB of the patterns starts with its own number.
std::vector<uint8_t> NumberedPatterns(size_t size) {
  std::vector<uint8_t> chr(size, 0);
  // Bit 7 marks each page, so even page 0 reads 80h and stands apart from zero-filled pattern RAM
  // or padding. PatternPages strips the mark.
  for (size_t page = 0; page < size / 1024; ++page) chr[page * 1024] = static_cast<uint8_t>(0x80 | page);
  return chr;
}

// Four bytes that bring the file's checksum to the wanted value: each
// table entry has its own top byte, so the entries the four steps must use
// follow from the wanted value backwards, and the bytes from the file's
// checksum forwards.
void AppendChecksumTail(std::vector<uint8_t>& file, uint32_t wanted) {
  // Builds the reflected CRC-32 table for polynomial EDB88320h, one entry per byte value.
  uint32_t table[256];
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  uint8_t entry_of_top[256];
  // The 256 entries have distinct top bytes, so this inverse maps every top byte back to exactly
  // one entry.
  for (uint32_t n = 0; n < 256; ++n) entry_of_top[table[n] >> 24] = uint8_t(n);
  uint8_t entries[4];
  uint32_t s = wanted;
  // After four updates, the checksum held before them has been shifted out entirely. The result is
  // therefore the XOR of the four entries, each shifted by the steps after it. The last entry
  // alone decides the top byte; XORing it out and shifting left by 8 exposes the top byte the
  // previous entry must supply.
  for (int i = 3; i >= 0; --i) {
    entries[i] = entry_of_top[s >> 24];
    s = (s ^ table[entries[i]]) << 8;
  }
  uint32_t crc = TEmulatorNESImporter::Checksum(file.data(), file.size());
  // Each byte is picked so that (crc ^ byte) & FFh, the table index the update uses, equals the
  // planned entry. The ASSERT in the checksum test confirms that this update agrees with the
  // importer's checksum.
  for (uint8_t entry : entries) {
    file.push_back(uint8_t((crc ^ entry) & 0xFF));
    crc = (crc >> 8) ^ table[entry];
  }
}

// Read throws EEmulatorError for a refused file, which the header tests expect through this
// wrapper.
TNESCartridgeImage ReadINES(const std::vector<uint8_t>& file) {
  TMemoryStream stream(file);
  return TEmulatorNESImporter::Read(stream);
}

// The number of the 4 KiB page each processor window from 8000h shows.
std::vector<int> ProgramPages(TNES& nes) {
  // Reads byte 1 of each 4 KiB window, 8000h to FFFFh, through the processor bus. With
  // NumberedProgram data, that byte is the number of the page the window shows, giving eight
  // values in all.
  std::vector<int> pages;
  for (int window = 8; window < 16; ++window) pages.push_back(nes.ReadBus(uint16_t(window * 4096 + 1)));
  return pages;
}

std::vector<int> PatternPages(TNES& nes) {
  std::vector<int> pages;
  // Reads the first byte of each 1 KiB window, 0000h to 1FFFh, from the cartridge's pattern side.
  // Masking with 7Fh turns the NumberedPatterns mark into a page number.
  for (int window = 0; window < 8; ++window) pages.push_back(nes.Cartridge()->PpuRead(uint16_t(window * 1024)) & 0x7F);
  return pages;
}

// Five writes of a value's low bits, lowest first, to one address.
void SerialWrite(TNES& nes, uint16_t address, uint8_t value) {
  // Mapper 1 takes bit 0 of each write. All five writes go to one address, whose range picks the
  // register: 8000h control, A000h and C000h pattern banks, E000h program bank, as the table below
  // exercises.
  for (int bit = 0; bit < 5; ++bit) nes.WriteBus(address, (value >> bit) & 1);
}

}  // namespace

// Flags 6 bit 0 means vertical, bit 1 battery, and bit 3 four screens, which overrides bit 0; the
// high nibble of flags 6 is the mapper's low nibble. Byte 7's high nibble gives the mapper's high
// nibble unless byte 8 is non-zero. So 10h/40h/0 gives mapper 41h, while 10h/40h/1 gives mapper 1.
TEST(NESCartridgeFiles, HeaderCases) {
  const std::vector<uint8_t> prg = NumberedProgram(16384), chr = NumberedPatterns(8192);
  struct TCase {
    const char* name;
    uint8_t flags6, byte7, byte8;
    int mirror, mapper;
    bool battery;
  } cases[] = {
      {"plain", 0x00, 0x00, 0, MirrorHorizontal, 0, false},
      {"vertical", 0x01, 0x00, 0, MirrorVertical, 0, false},
      {"battery", 0x02, 0x00, 0, MirrorHorizontal, 0, true},
      {"four screens win over vertical", 0x09, 0x00, 0, MirrorFourScreens, 0, false},
      {"mapper from both nibbles", 0x10, 0x40, 0, MirrorHorizontal, 0x41, false},
      {"byte 8 set: byte 7 ignored", 0x10, 0x40, 1, MirrorHorizontal, 1, false},
  };
  for (const TCase& c : cases) {
    TNESCartridgeImage image = ReadINES(MakeINES(prg, chr, c.flags6, c.byte7, c.byte8));
    EXPECT_EQ(image.MirrorMode, c.mirror) << c.name;
    EXPECT_EQ(image.Mapper, c.mapper) << c.name;
    EXPECT_EQ(image.BatteryRAM, c.battery) << c.name;
    EXPECT_EQ(image.PRG, prg) << c.name;
    EXPECT_EQ(image.CHR, chr) << c.name;
  }
}

TEST(NESCartridgeFiles, TrainerIsSkippedAndBrokenHeadersAreRefused) {
  const std::vector<uint8_t> prg = NumberedProgram(16384);
  // Flags 6 bit 2 announces a trainer. The 512 filler bytes go right after the 16-byte header, and
  // the program read back must skip them.
  std::vector<uint8_t> with_trainer = MakeINES(prg, {}, 0x04);
  with_trainer.insert(with_trainer.begin() + 16, 512, 0x55);
  EXPECT_EQ(ReadINES(with_trainer).PRG, prg) << "the 512 trainer bytes come before the program";

  std::vector<uint8_t> no_program = MakeINES(prg, {});
  // Byte 4, the program bank count, is set to 0.
  no_program[4] = 0;
  EXPECT_THROW(ReadINES(no_program), EEmulatorError) << "0 program banks";
  std::vector<uint8_t> short_file = MakeINES(prg, NumberedPatterns(8192));
  short_file.resize(short_file.size() - 1);
  EXPECT_THROW(ReadINES(short_file), EEmulatorError) << "one byte short";
  EXPECT_THROW(ReadINES({'N', 'E', 'S'}), EEmulatorError) << "no header";
  EXPECT_THROW(ReadINES(std::vector<uint8_t>(64, 'X')), EEmulatorError) << "no signature";

  // Accept checks only the first three bytes: NEX is refused, and a three-byte NES stream is taken
  // even though Read refuses it.
  TMemoryStream other(std::vector<uint8_t>{'N', 'E', 'X', 0x1A});
  EXPECT_FALSE(TEmulatorNESImporter::Accept(other));
  TMemoryStream nes(std::vector<uint8_t>{'N', 'E', 'S'});
  EXPECT_TRUE(TEmulatorNESImporter::Accept(nes)) << "byte 3 is not examined";
}

TEST(NESCartridgeFiles, ChecksumListForcesVerticalMirroring) {
  EXPECT_EQ(TEmulatorNESImporter::Checksum(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x2DFD2D88u)
      << "the reflected CRC-32 from 0, no final inversion";
  const std::vector<uint8_t> file = MakeINES(NumberedProgram(16384), {});
  EXPECT_EQ(ReadINES(file).MirrorMode, MirrorHorizontal);
  // For each listed sum, four bytes appended after the data bring the whole file to that sum. The
  // importer must then switch this otherwise horizontal cartridge to vertical.
  for (uint32_t wanted : TEmulatorNESImporter::VerticalMirroringChecksums) {
    std::vector<uint8_t> forced = file;
    AppendChecksumTail(forced, wanted);
    ASSERT_EQ(TEmulatorNESImporter::Checksum(forced.data(), forced.size()), wanted);
    EXPECT_EQ(ReadINES(forced).MirrorMode, MirrorVertical) << "bytes after the data are part of the file's checksum";
  }
}

TEST(NESCartridge, Mapper0ShowsSixteenKiBTwiceAndBatteryRamOnlyWhenPresent) {
  // The same console takes every insertion, and each Insert replaces the cartridge before it. With
  // 16 KiB of program, C000h–FFFFh repeats 8000h–BFFFh. The byte written at 6123h reads back only
  // when the image has battery RAM; otherwise it reads 0.
  auto nes = MakeConsole();
  for (bool battery : {false, true}) {
    TNESCartridgeImage image;
    image.PRG = NumberedProgram(16384);
    image.BatteryRAM = battery;
    image.Insert(*nes);
    EXPECT_EQ(ProgramPages(*nes), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
    for (uint16_t a = 0x8000; a < 0xC000; a += 0x123) ASSERT_EQ(nes->ReadBus(a), nes->ReadBus(uint16_t(a + 0x4000)));
    nes->WriteBus(0x6123, 0x5A);
    EXPECT_EQ(nes->ReadBus(0x6123), battery ? 0x5A : 0) << "battery " << battery;
    // Without CHR data the cartridge brings 8 KiB of pattern RAM.
    nes->Cartridge()->PpuWrite(0x1234, 0x77);
    EXPECT_EQ(nes->Cartridge()->PpuRead(0x1234), 0x77);
    EXPECT_TRUE(nes->Cartridge()->CHRRAM);
    EXPECT_EQ(nes->Processor()->PC, 0xC000) << "started from the reset vector";
  }
  // A 32 KiB program fills all eight windows in order. An 8 KiB pattern ROM ignores writes, so
  // page 0 still reads its 80h mark.
  TNESCartridgeImage rom;
  rom.PRG = NumberedProgram(32768);
  rom.CHR = NumberedPatterns(8192);
  rom.Insert(*nes);
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  nes->Cartridge()->PpuWrite(0x0000, 0x11);
  EXPECT_EQ(nes->Cartridge()->PpuRead(0x0000), 0x80) << "pattern ROM takes no writes";
}

TEST(NESCartridge, UnknownMapperRunsFromOffsetZero) {
  // With mapper 2, every window reads 0 at byte 1. A write to 8000h, which a banking mapper would
  // take, changes nothing.
  auto nes = MakeConsole();
  TNESCartridgeImage image;
  image.PRG = NumberedProgram(32768);
  image.Mapper = 2;
  image.Insert(*nes);
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>(8, 0)));
  nes->WriteBus(0x8000, 0x01);
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>(8, 0))) << "writes to the program area are ignored";
}

// 128 KiB of program (32 pages), 32 KiB of patterns (32 pages).
TEST(NESCartridge, Mapper1SerialLoadTable) {
  // Pages are 4 KiB of program and 1 KiB of patterns, 32 of each. Control 0Ch at power-up puts the
  // switchable 16 KiB bank at 8000h and the last bank, pages 28–31, at C000h.
  auto nes = MakeConsole();
  TNESCartridgeImage image;
  image.PRG = NumberedProgram(131072);
  image.CHR = NumberedPatterns(32768);
  image.Mapper = 1;
  image.MirrorMode = MirrorVertical;
  image.Insert(*nes);
  TNES_Cartridge& cartridge = *nes->Cartridge();
  EXPECT_EQ(cartridge.MapperRegisters[TNES_Cartridge::Control], 0x0C) << "as the chip comes up";
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>{0, 1, 2, 3, 28, 29, 30, 31})) << "last bank fixed at C000h";
  EXPECT_EQ(PatternPages(*nes), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));

  struct TWrite {
    uint16_t address;
    uint8_t value;
  };
  struct TCase {
    const char* name;
    std::vector<TWrite> writes;  // serial loads
    std::vector<int> program, patterns;
    int mirror;
  } cases[] = {
      {"32 KiB mode, bank 5 selects 32 KiB bank 2", {{0x8000, 0x00}, {0xE000, 5}},
       {16, 17, 18, 19, 20, 21, 22, 23}, {0, 1, 2, 3, 4, 5, 6, 7}, MirrorSingleLower},
      {"first bank fixed, 16 KiB at C000h", {{0x8000, 0x08}, {0xE000, 3}},
       {0, 1, 2, 3, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7}, MirrorSingleLower},
      {"16 KiB at 8000h, last fixed", {{0xE000, 3}, {0x8000, 0x0D}},
       {12, 13, 14, 15, 28, 29, 30, 31}, {0, 1, 2, 3, 4, 5, 6, 7}, MirrorSingleUpper},
      {"a control write re-applies the program banks", {{0xE000, 3}, {0x8000, 0x0E}, {0x8000, 0x0A}},
       {0, 1, 2, 3, 12, 13, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7}, MirrorVertical},
      {"8 KiB patterns ignore the low bit", {{0x8000, 0x0F}, {0xA000, 3}, {0xC000, 6}},
       {0, 1, 2, 3, 28, 29, 30, 31}, {8, 9, 10, 11, 12, 13, 14, 15}, MirrorHorizontal},
      {"two 4 KiB pattern banks", {{0x8000, 0x1C}, {0xA000, 5}, {0xC000, 2}},
       {0, 1, 2, 3, 28, 29, 30, 31}, {20, 21, 22, 23, 8, 9, 10, 11}, MirrorSingleLower},
      {"a control write re-applies the pattern banks", {{0x8000, 0x1C}, {0xA000, 5}, {0xC000, 2}, {0x8000, 0x0C}},
       {0, 1, 2, 3, 28, 29, 30, 31}, {16, 17, 18, 19, 20, 21, 22, 23}, MirrorSingleLower},
      {"banks past the end wrap", {{0x8000, 0x1C}, {0xA000, 9}, {0xE000, 0x0F}},
       {28, 29, 30, 31, 28, 29, 30, 31}, {4, 5, 6, 7, 0, 1, 2, 3}, MirrorSingleLower},
  };
  // Each case starts from a reset, which also clears the pattern bank registers: in the last case
  // C000h is never written and shows pages 0–3. In control values, bits 0–1 pick the mirroring (0
  // single lower, 1 single upper, 2 vertical, 3 horizontal), bits 2–3 the program mode, and bit 4
  // selects 4 KiB pattern banks. In 32 KiB mode the low bit is dropped, so 5 selects pages 16–23.
  // Banks past the end wrap: 16 KiB bank 15 of 8 becomes pages 28–31.
  for (const TCase& c : cases) {
    nes->Reset();
    for (const TWrite& w : c.writes) SerialWrite(*nes, w.address, w.value);
    EXPECT_EQ(ProgramPages(*nes), c.program) << c.name;
    EXPECT_EQ(PatternPages(*nes), c.patterns) << c.name;
    EXPECT_EQ(cartridge.MirrorMode, c.mirror) << c.name;
  }

  // A write with bit 7 set drops a partial load and sets control bits 2 and 3.
  nes->Reset();
  // Control is set to 0 first, so the 0Ch seen afterwards comes from the bit-7 write and not from
  // the reset.
  SerialWrite(*nes, 0x8000, 0x00);
  nes->WriteBus(0xE000, 1);
  nes->WriteBus(0xE000, 1);
  EXPECT_EQ(cartridge.ShiftCount, 2);
  nes->WriteBus(0x9000, 0x80);
  EXPECT_EQ(cartridge.ShiftCount, 0);
  EXPECT_EQ(cartridge.ShiftValue, 0);
  EXPECT_EQ(cartridge.MapperRegisters[TNES_Cartridge::Control], 0x0C);
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>{0, 1, 2, 3, 28, 29, 30, 31}));
}

TEST(NESCartridge, ResetKeepsTheCartridgeAndRestartsTheMapper) {
  auto nes = MakeConsole();
  TNESCartridgeImage image;
  image.PRG = NumberedProgram(131072);
  image.Mapper = 1;
  image.BatteryRAM = true;
  image.Insert(*nes);
  // 16 KiB bank 4 puts page 16 at 8000h. The image has no CHR, so 0100h lands in pattern RAM. The
  // reset must keep that byte and the 6000h byte while returning the banks and the processor to
  // their power-up places.
  SerialWrite(*nes, 0xE000, 4);
  nes->WriteBus(0x6000, 0xA5);
  nes->Cartridge()->PpuWrite(0x0100, 0x3C);
  ASSERT_EQ(ProgramPages(*nes)[0], 16);
  nes->Reset();
  EXPECT_EQ(ProgramPages(*nes), (std::vector<int>{0, 1, 2, 3, 28, 29, 30, 31}));
  EXPECT_EQ(nes->ReadBus(0x6000), 0xA5) << "battery RAM kept";
  EXPECT_EQ(nes->Cartridge()->PpuRead(0x0100), 0x3C) << "pattern RAM kept";
  EXPECT_EQ(nes->Cartridge()->PRG()->Size(), 131072);
  EXPECT_EQ(nes->Processor()->PC, 0xC000);
}

TEST(NESCartridge, StateKeepsAMapper1LoadInProgress) {
  auto nes = MakeConsole();
  TNESCartridgeImage image;
  image.PRG = NumberedProgram(131072);
  image.CHR = NumberedPatterns(32768);
  image.Mapper = 1;
  image.Insert(*nes);
  // Control 1Ch selects 4 KiB pattern banks: A000h bank 3 gives pages 12–15, and C000h stays at
  // bank 0. E000h gets bank 6, and the two single writes leave a load two bits in.
  SerialWrite(*nes, 0x8000, 0x1C);
  SerialWrite(*nes, 0xA000, 3);
  SerialWrite(*nes, 0xE000, 6);
  nes->WriteBus(0xE000, 1);  // 1 then 0: two bits of a load to come
  nes->WriteBus(0xE000, 0);
  // The state is saved once in the text form and once in the binary form, each loaded into a new
  // console. The new console must show the same banks and the same partial shift.
  for (bool text : {true, false}) {
    TMemoryStream saved;
    if (text) {
      TQrTextWriter writer(&saved);
      nes->SaveState(writer);
    } else {
      TQrBinaryWriter writer(&saved);
      nes->SaveState(writer);
    }
    auto fresh = MakeConsole();
    TMemoryStream in(saved.Bytes());
    if (text) {
      TQrGroupTextReader reader(&in);
      fresh->LoadState(reader);
    } else {
      TQrGroupBinaryReader reader(&in);
      fresh->LoadState(reader);
    }
    EXPECT_EQ(ProgramPages(*fresh), ProgramPages(*nes));
    EXPECT_EQ(PatternPages(*fresh), (std::vector<int>{12, 13, 14, 15, 0, 1, 2, 3}));
    EXPECT_EQ(fresh->Cartridge()->ShiftCount, 2);
    // Three more bits finish the load: 1, 0, 0, 1, 0 is 9.
    for (TNES* console : {nes.get(), fresh.get()}) {
      console->WriteBus(0xE000, 0);
      console->WriteBus(0xE000, 1);
      console->WriteBus(0xE000, 0);
    }
    // Both consoles got the same three bits, so the loaded one must finish the load exactly as the
    // original did. 16 KiB bank 9 is 4 KiB page 36, past the 32 pages, hence the wrap.
    EXPECT_EQ(ProgramPages(*fresh), ProgramPages(*nes));
    EXPECT_EQ(ProgramPages(*fresh)[0], 36 % 32) << "bank 9 at 8000h, wrapped";
    EXPECT_EQ(fresh->Cartridge()->MapperRegisters, nes->Cartridge()->MapperRegisters);
    // Leave the original mid-load again for the other form.
    nes->WriteBus(0xE000, 1);
    nes->WriteBus(0xE000, 0);
  }
}

TEST(NESCartridgeFiles, ProgramAndPatternPair) {
  // The 20 000-byte program file must come in as one 16 KiB bank. The 5000-byte pattern file
  // becomes one 8 KiB bank that is zero past its end, so page 1 reads its 81h mark at 0400h and
  // page 7 reads 0 at 1C00h.
  const std::string dir = UniqueTempDir("nes_prgchr");
  std::vector<uint8_t> prg = NumberedProgram(16384), chr = NumberedPatterns(8192);
  std::vector<uint8_t> long_prg = prg;
  long_prg.resize(20000, 0x99);  // rounded down to one bank
  std::vector<uint8_t> short_chr(chr.begin(), chr.begin() + 5000);  // one bank, the rest 0
  WriteWholeFile(dir + "game.prg", long_prg.data(), long_prg.size());
  WriteWholeFile(dir + "game.chr", short_chr.data(), short_chr.size());
  WriteWholeFile(dir + "alone.prg", prg.data(), prg.size());
  // big.chr is one byte over MaxCHRSize, so the importer must refuse big.prg.
  std::vector<uint8_t> big(TEmulatorPRGCHRImporter::MaxCHRSize + 1, 0);
  WriteWholeFile(dir + "big.prg", prg.data(), prg.size());
  WriteWholeFile(dir + "big.chr", big.data(), big.size());

  EXPECT_TRUE(AcceptFile(Importers().Item(Importers().IndexOf("TEmulatorPRGCHRImporter")), dir + "game.prg"));
  EXPECT_FALSE(AcceptFile(Importers().Item(Importers().IndexOf("TEmulatorPRGCHRImporter")), dir + "alone.prg"))
      << "no pattern file beside it";
  EXPECT_FALSE(AcceptFile(Importers().Item(Importers().IndexOf("TEmulatorPRGCHRImporter")), dir + "big.prg"))
      << "pattern file above 32 KiB";

  // The loaded pair runs as mapper 0 with horizontal mirroring, shows its 16 KiB twice, and starts
  // at C000h.
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.Open(dir + "game.prg"));
  TNES& nes = *bench.Machine;
  EXPECT_EQ(nes.Cartridge()->PRG()->Size(), 16384);
  EXPECT_EQ(nes.Cartridge()->CHR()->Size(), 8192);
  EXPECT_EQ(nes.Cartridge()->Mapper, 0);
  EXPECT_EQ(nes.Cartridge()->MirrorMode, MirrorHorizontal);
  EXPECT_EQ(ProgramPages(nes), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(nes.Cartridge()->PpuRead(0x0400), 0x81);
  EXPECT_EQ(nes.Cartridge()->PpuRead(0x1C00), 0) << "past the end of the short file";
  EXPECT_EQ(nes.Processor()->PC, 0xC000);
  std::filesystem::remove_all(dir);
}

TEST(NESCartridgeFiles, RefusedFileLeavesTheConsoleAsItWas) {
  // The bad copy has a program bank count of 0, which Read refuses. Opening it after the good file
  // must leave the 32 KiB program and the processor's tact count untouched.
  const std::string dir = UniqueTempDir("nes_refused");
  std::vector<uint8_t> good = MakeINES(NumberedProgram(32768), NumberedPatterns(8192));
  std::vector<uint8_t> bad = good;
  bad[4] = 0;
  WriteWholeFile(dir + "good.nes", good.data(), good.size());
  WriteWholeFile(dir + "bad.nes", bad.data(), bad.size());
  TNESBench bench;
  ASSERT_NE(bench.Machine, nullptr);
  ASSERT_TRUE(bench.Open(dir + "good.nes"));
  bench.Run(3);
  const int64_t tacts = bench.Machine->Processor()->TotalTacts();
  EXPECT_FALSE(bench.Open(dir + "bad.nes"));
  EXPECT_EQ(bench.Machine->Cartridge()->PRG()->Size(), 32768);
  EXPECT_EQ(bench.Machine->Processor()->TotalTacts(), tacts);
  std::filesystem::remove_all(dir);
}
