/*
 * Tests the SNA format both ways. A fixed register set is written by SetRegisters, exported, and
 * checked by ExpectRegisters after the round trip. The 48K layout is a 27-byte header followed by
 * RAM from 4000h to FFFFh. The 128K layout adds a 4-byte trailer and the remaining RAM pages.
 * Other tests cover the stack push that carries PC, refusal of pages the format cannot name,
 * locked paging, and the rule that a malformed file changes neither the machine nor its memory.
 */
#include <gtest/gtest.h>

#include "machines/spectrum/zx_sna_exporter.h"
#include "machines/spectrum/zx_sna_importer.h"
#include "tests/machines/spectrum/zx_formats_support.h"

namespace {

// Each register pair gets a distinct value, so a field written to or read from the wrong header
// offset shows up as a mismatch; IFF2 is set true so the loss of IFF2 on import is visible.
void SetRegisters(TZilog80& cpu) {
  cpu.SetAF(0x1234);
  cpu.SetBC(0x2345);
  cpu.SetDE(0x3456);
  cpu.SetHL(0x4567);
  cpu.SetAF1(0x5678);
  cpu.SetBC1(0x6789);
  cpu.SetDE1(0x789A);
  cpu.SetHL1(0x89AB);
  cpu.SetIX(0x9ABC);
  cpu.SetIY(0xABCD);
  cpu.SetSP(0xF000);
  cpu.SetPC(0x8123);
  cpu.I = 0x3F;
  cpu.SetR(0xA5);
  cpu.IFF1 = cpu.IFF2 = true;
  cpu.IM = 2;
}

// The caller passes SP and PC because export and import move PC through the stack; pass iff2 true
// only when checking the machine that was exported from, not one loaded from a file.
void ExpectRegisters(const TZilog80& cpu, uint16_t sp, uint16_t pc, bool iff2 = false) {
  EXPECT_EQ(cpu.GetAF(), 0x1234);
  EXPECT_EQ(cpu.GetBC(), 0x2345);
  EXPECT_EQ(cpu.GetDE(), 0x3456);
  EXPECT_EQ(cpu.GetHL(), 0x4567);
  EXPECT_EQ(cpu.GetAF1(), 0x5678);
  EXPECT_EQ(cpu.GetBC1(), 0x6789);
  EXPECT_EQ(cpu.GetDE1(), 0x789A);
  EXPECT_EQ(cpu.GetHL1(), 0x89AB);
  EXPECT_EQ(cpu.GetIX(), 0x9ABC);
  EXPECT_EQ(cpu.GetIY(), 0xABCD);
  EXPECT_EQ(cpu.GetSP(), sp);
  EXPECT_EQ(cpu.GetPC(), pc);
  EXPECT_EQ(cpu.I, 0x3F);
  EXPECT_EQ(cpu.GetR(), 0xA5);
  EXPECT_TRUE(cpu.IFF1);
  EXPECT_EQ(cpu.IFF2, iff2);  // the format has no IFF2: it comes back false
  EXPECT_EQ(cpu.IM, 2);
}

// Copies the whole memory block, ROM area included, so a comparison covers every byte the exporter
// or importer could touch.
std::vector<uint8_t> Block(TZXSpectrum48& machine) {
  const uint8_t* data = machine.Memory()->Data();
  return std::vector<uint8_t>(data, data + machine.Memory()->Size());
}

}  // namespace

TEST(ZXFormatsSNA, Spectrum48RoundTripThroughTheDocument) {
  TZXFormatEmulator emulator("ZX/Spectrum48.cfg");
  emulator.Run(100);  // the firmware's own RAM contents
  TZXSpectrum48* machine = emulator.Machine();
  ASSERT_NE(machine, nullptr);
  // The pattern depends on both address bytes, so a byte copied to the wrong place almost never
  // matches.
  for (int a = 0x8000; a < 0x10000; ++a) machine->Memory()->SetByte(a, static_cast<uint8_t>(a * 13 + (a >> 8)));
  SetRegisters(*machine->Processor());
  machine->BorderColor = 5;
  std::vector<uint8_t> before = Block(*machine);

  std::string path = ZXTempFile("round48.SNA");
  emulator.Save(path, "TEmulatorSNAExporter");
  // The machine is as it was: the pushed PC went into the file only.
  EXPECT_EQ(Block(*machine), before);
  ExpectRegisters(*machine->Processor(), 0xF000, 0x8123, true);
  std::vector<uint8_t> file = ReadWholeFile(path);
  // 49179 is 27 header bytes plus 0xC000 (49152) bytes of RAM for 4000h-FFFFh.
  ASSERT_EQ(file.size(), 49179u);
  // Address A sits at file offset 27 + A - 4000h; PC 8123h pushed below SP F000h puts its low byte
  // 23h at EFFEh and its high byte 81h at EFFFh.
  EXPECT_EQ(file[27 + 0xF000 - 2 - 0x4000], 0x23);
  EXPECT_EQ(file[27 + 0xF000 - 1 - 0x4000], 0x81);
  // Byte 19 carries bit 2 for the interrupt flag set by SetRegisters, and the SP field at 23-24
  // holds EFFEh, the value after the push.
  EXPECT_EQ(file[19], 4);
  EXPECT_EQ(file[23] | file[24] << 8, 0xEFFE);

  // Reset and border 0 make sure the values checked after Open can only have come from the file.
  machine->Reset();
  machine->BorderColor = 0;
  ASSERT_TRUE(emulator.Open(path));  // upper-case extension recognised
  machine = emulator.Machine();
  // SP is F000h again because the importer pops PC off the stack it finds in the file.
  ExpectRegisters(*machine->Processor(), 0xF000, 0x8123);
  EXPECT_EQ(machine->BorderColor, 5);
  std::vector<uint8_t> after = Block(*machine);
  // The two stack bytes that held PC read 0; everything else came back.
  EXPECT_EQ(after[0xEFFE], 0);
  EXPECT_EQ(after[0xEFFF], 0);
  // Patches those two bytes back so the comparison that follows covers all other memory.
  after[0xEFFE] = before[0xEFFE];
  after[0xEFFF] = before[0xEFFF];
  EXPECT_EQ(after, before);
}

TEST(ZXFormatsSNA, PushedPCBelowTheRamIsLost) {
  TZXFormatContext context("TZXSpectrum48");
  TZilog80& cpu = *context.Spectrum().Processor();
  // The push puts PC's high byte BEh at 4000h, the first byte of the image, and its low byte at
  // 3FFFh, which the file does not contain.
  cpu.SetSP(0x4001);  // PC's low byte would go to 3FFFh, the ROM
  cpu.SetPC(0xBEEF);
  TMemoryStream out;
  TEmulatorSNAExporter::ExportTo(out, context);
  // The file keeps the 48K size and layout even when part of the pushed PC cannot be stored.
  ASSERT_EQ(out.Size(), 49179);
  EXPECT_EQ(out.Bytes()[27], 0xBE);
  EXPECT_EQ(out.Bytes()[23] | out.Bytes()[24] << 8, 0x3FFF);
}

// The 128K size is 49183 (the 48K image plus a 4-byte trailer) plus the pages not already saved.
// Ports 13h and 17h page in 3 and 7, which leaves 5 pages: 49183 + 5 × 4000h = 131103. Ports 05h
// and 02h page in 5 or 2, which the image already holds, so 6 pages follow: 147487.
TEST(ZXFormatsSNA, Spectrum128BothSizes) {
  struct Row {
    uint8_t port;
    int64_t size;
  } rows[] = {{0x13, 131103}, {0x05, 147487}, {0x02, 147487}, {0x17, 131103}};
  for (const Row& row : rows) {
    TZXFormatContext context("TZXSpectrum128");
    TZXSpectrum128& machine = context.Spectrum128();
    FillPages(machine, 8);
    machine.WritePort(0x7FFD, row.port);
    SetRegisters(*machine.Processor());
    std::vector<std::vector<uint8_t>> pages;
    for (int p = 0; p < 8; ++p) pages.push_back(PageBytes(machine, p));
    TMemoryStream out;
    TEmulatorSNAExporter::ExportTo(out, context);
    ASSERT_EQ(out.Size(), row.size) << int(row.port);
    // The trailer follows the 48K image: a PC word, then the 7FFDh value at offset +2.
    EXPECT_EQ(out.Bytes()[27 + 3 * 0x4000 + 2], row.port);

    TZXFormatContext target("TZXSpectrum48");  // a 48K is replaced by the 128K
    out.Seek(0);
    TEmulatorSNAImporter::ImportFrom(out, target);
    ASSERT_STREQ(target.Machine()->ClassName(), "TZXSpectrum128");
    TZXSpectrum128& loaded = target.Spectrum128();
    ExpectRegisters(*loaded.Processor(), 0xF000, 0x8123);
    EXPECT_EQ(loaded.Port7FFD, row.port);
    // Banks[3] is the block offset of the page at C000h, (port & 7) × 4000h, for example 13h gives
    // page 3 at C000h.
    EXPECT_EQ(loaded.Banks[3], (row.port & 7) * 0x4000);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(PageBytes(loaded, p), pages[size_t(p)]) << "page " << p;
  }
}

TEST(ZXFormatsSNA, Spectrum128ExportNamesPagesBy7FFDUnderSpecialPaging) {
  TZXFormatContext context("TZXSpectrumPlus3");
  TZXSpectrum128& machine = context.Spectrum128();
  FillPages(machine, 8);
  machine.WritePort(0x7FFD, 0x04);
  // 1FFDh bit 0 switches to special paging, which the Banks[1] check confirms by showing RAM page
  // 1 at 4000h instead of page 5.
  machine.WritePort(0x1FFD, 0x01);  // RAM pages 0, 1, 2, 3 everywhere
  ASSERT_EQ(machine.Banks[1], 0x4000);
  TMemoryStream out;
  // The exporter ignores special paging and names pages by 7FFDh alone: 5, 2 and 4 fill the image,
  // then the rest follow in ascending order.
  TEmulatorSNAExporter::ExportTo(out, context);
  ASSERT_EQ(out.Size(), 131103);
  const uint8_t* file = out.Bytes().data() + 27;
  EXPECT_EQ(std::vector<uint8_t>(file, file + 0x4000), PageBytes(machine, 5));
  EXPECT_EQ(std::vector<uint8_t>(file + 0x4000, file + 0x8000), PageBytes(machine, 2));
  EXPECT_EQ(std::vector<uint8_t>(file + 0x8000, file + 0xC000), PageBytes(machine, 4));
  // The +4 skips the trailer that sits between the image and the extra pages.
  const uint8_t* rest = file + 0xC000 + 4;
  const int others[] = {0, 1, 3, 6, 7};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(std::vector<uint8_t>(rest + k * 0x4000, rest + (k + 1) * 0x4000), PageBytes(machine, others[k]));
}

// The 128K layout holds RAM pages 0-7; a clone's higher page at C000h is
// refused rather than saved as page 7FFDh AND 7.
TEST(ZXFormatsSNA, HighPageAtC000IsRefused) {
  const struct {
    const char* Class;
    uint16_t Port;
    uint8_t Value;
    bool Refused;
  } rows[] = {{"TPentagon512", 0x7FFD, 0x43, true},  // page 11
              {"TPentagon512", 0x7FFD, 0x03, false},
              {"TScorpion256", 0x1FFD, 0x10, true},  // page 8
              {"TProfi1024K", 0xDFFD, 0x01, true},   // page 8
              {"TZXATMTurbo1", 0xFDFD, 0x03, true},  // page 24
              {"TZXATMTurbo1", 0xFDFD, 0x00, false}};
  for (const auto& row : rows) {
    TZXFormatContext context(row.Class);
    context.Spectrum128().WritePort(row.Port, row.Value);
    TMemoryStream out;
    // A refused export must throw before writing anything, so the stream stays empty.
    if (row.Refused) {
      EXPECT_THROW(TEmulatorSNAExporter::ExportTo(out, context), EEmulatorError) << row.Class;
      EXPECT_EQ(out.Size(), 0) << "nothing written";
    } else {
      TEmulatorSNAExporter::ExportTo(out, context);
      EXPECT_EQ(out.Size(), 131103) << row.Class;
    }
  }
}

TEST(ZXFormatsSNA, LockedPagingIsOpenedForTheSnapshot) {
  TZXFormatContext source("TZXSpectrum128");
  // 16h selects RAM page 6 with bit 4 set and the lock bit clear.
  source.Spectrum128().WritePort(0x7FFD, 0x16);
  TMemoryStream out;
  TEmulatorSNAExporter::ExportTo(out, source);
  TZXFormatContext context("TZXSpectrum128");
  // Bit 5 locks further 7FFDh writes; the import must still set the port from the file.
  context.Spectrum128().WritePort(0x7FFD, 0x20);  // locks
  out.Seek(0);
  TEmulatorSNAImporter::ImportFrom(out, context);
  // Switches counts the Build in the constructor, so 1 means the locked machine was kept rather
  // than replaced to get round the lock.
  EXPECT_EQ(context.Switches, 1);
  EXPECT_EQ(context.Spectrum128().Port7FFD, 0x16);
  EXPECT_EQ(context.Spectrum128().Banks[3], 6 * 0x4000);
}

TEST(ZXFormatsSNA, MalformedFilesLeaveTheMachineAlone) {
  // An all-zero 48K file with interrupt mode 1 at byte 25, the base for the row that only changes
  // the mode.
  std::vector<uint8_t> good(49179, 0);
  good[25] = 1;
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"short", std::vector<uint8_t>(49178, 0)},
      {"128K trailer cut", std::vector<uint8_t>(49182, 0)},
      {"interrupt mode 3", [&] {
         auto b = good;
         b[25] = 3;
         return b;
       }()},
      {"too long", std::vector<uint8_t>(49179 + 4 + 6 * 0x4000 + 1, 0)},
  };
  for (const Row& row : rows) {
    TZXFormatContext context("TZXSpectrum128");
    TMachine* before = context.Machine();
    // A marker whose survival shows that a refused import wrote nothing.
    context.Spectrum().Memory()->SetByte(0x1234, 0x56);
    TMemoryStream in(row.bytes);
    EXPECT_THROW(TEmulatorSNAImporter::ImportFrom(in, context), EEmulatorError) << row.what;
    EXPECT_EQ(context.Machine(), before) << row.what;
    EXPECT_EQ(context.Spectrum().Memory()->GetByte(0x1234), 0x56) << row.what;
  }
}

TEST(ZXFormatsSNA, ShortPagesKeepWhatMemoryHad) {
  // 7FFDh = 0: pages 5, 2 and 0 first, then 1, 3, 4, 6, 7. The file ends
  // 100 bytes into page 3.
  TZXFormatContext source("TZXSpectrum128");
  FillPages(source.Spectrum(), 8);
  TMemoryStream out;
  TEmulatorSNAExporter::ExportTo(out, source);
  // 49183 covers the image and trailer, 0x4000 covers page 1 in full, and 100 more bytes reach
  // into page 3.
  std::vector<uint8_t> cut(out.Bytes().begin(), out.Bytes().begin() + 49183 + 0x4000 + 100);
  TZXFormatContext context("TZXSpectrum128");
  TMemoryStream in(cut);
  TEmulatorSNAImporter::ImportFrom(in, context);
  TZXSpectrum48& m = context.Spectrum();
  for (int p : {0, 1, 2, 5}) EXPECT_EQ(PageBytes(m, p), PageBytes(source.Spectrum(), p)) << p;
  // The target is a fresh context, so the part of page 3 that was not loaded is expected to read
  // zero.
  std::vector<uint8_t> page3 = PageBytes(m, 3), expected(0x4000, 0);
  std::copy_n(PageBytes(source.Spectrum(), 3).begin(), 100, expected.begin());
  EXPECT_EQ(page3, expected);
  for (int p : {4, 6, 7}) EXPECT_EQ(PageBytes(m, p), std::vector<uint8_t>(0x4000, 0)) << p;
}
