/*
 * Tests the SP and SCR formats. SP is a 38-byte header followed by an image read from memory as
 * the processor sees it, written back from a start address. SCR is a bare 6912-byte screen. It is
 * taken from the screen page that is being shown, and on import it is written to 4000h of the
 * current machine without switching models.
 */
#include <gtest/gtest.h>

#include "machines/spectrum/zx_scr_exporter.h"
#include "machines/spectrum/zx_scr_importer.h"
#include "machines/spectrum/zx_sp_exporter.h"
#include "machines/spectrum/zx_sp_importer.h"
#include "tests/machines/spectrum/zx_formats_support.h"

TEST(ZXFormatsSP, RoundTrip) {
  TZXFormatContext context("TZXSpectrum48");
  TZXSpectrum48& machine = context.Spectrum();
  FillPages(machine, 4);
  TZilog80& cpu = *machine.Processor();
  cpu.SetAF(0x0102);
  cpu.SetBC(0x0304);
  cpu.SetDE(0x0506);
  cpu.SetHL(0x0708);
  cpu.SetIX(0x090A);
  cpu.SetIY(0x0B0C);
  cpu.SetAF1(0x0D0E);
  cpu.SetBC1(0x0F10);
  cpu.SetDE1(0x1112);
  cpu.SetHL1(0x1314);
  cpu.SetR(0x95);
  cpu.I = 0x16;
  cpu.SetSP(0x1718);
  cpu.SetPC(0x191A);
  machine.BorderColor = 3;
  struct Row {
    uint8_t im;
    bool iff1, iff2;
    uint16_t status;
  } rows[] = {{0, true, false, 9}, {1, false, true, 4}, {2, true, true, 7}};
  for (const Row& row : rows) {
    cpu.IM = row.im;
    cpu.IFF1 = row.iff1;
    cpu.IFF2 = row.iff2;
    TMemoryStream out;
    TExporterSP::ExportTo(out, context);
    // 38 header bytes plus 0xC000 bytes for 4000h-FFFFh.
    ASSERT_EQ(out.Size(), 38 + 0xC000);
    EXPECT_EQ(out.Bytes()[36] | out.Bytes()[37] << 8, row.status);
    out.Seek(0);
    EXPECT_TRUE(TImporterSP::Accept(out));

    // The file names no model, so loading it into a +2A context replaces that machine with a 48K.
    TZXFormatContext target("TZXSpectrumPlus2A");
    out.Seek(0);
    TImporterSP::ImportFrom(out, target);
    ASSERT_STREQ(target.Machine()->ClassName(), "TZXSpectrum48");
    TZXSpectrum48& loaded = target.Spectrum();
    const TZilog80& c = *loaded.Processor();
    EXPECT_EQ(c.GetAF(), 0x0102);
    EXPECT_EQ(c.GetBC(), 0x0304);
    EXPECT_EQ(c.GetDE(), 0x0506);
    EXPECT_EQ(c.GetHL(), 0x0708);
    EXPECT_EQ(c.GetIX(), 0x090A);
    EXPECT_EQ(c.GetIY(), 0x0B0C);
    EXPECT_EQ(c.GetAF1(), 0x0D0E);
    EXPECT_EQ(c.GetBC1(), 0x0F10);
    EXPECT_EQ(c.GetDE1(), 0x1112);
    EXPECT_EQ(c.GetHL1(), 0x1314);
    EXPECT_EQ(c.GetR(), 0x95);
    EXPECT_EQ(c.I, 0x16);
    EXPECT_EQ(c.GetSP(), 0x1718);
    EXPECT_EQ(c.GetPC(), 0x191A);
    EXPECT_EQ(c.IM, row.im);
    EXPECT_EQ(c.IFF1, row.iff1);
    EXPECT_EQ(c.IFF2, row.iff2);
    EXPECT_EQ(loaded.BorderColor, 3);
    // Page 0 is left out because it lies under the ROM, which the format does not carry.
    for (int p = 1; p < 4; ++p) EXPECT_EQ(PageBytes(loaded, p), PageBytes(machine, p)) << p;
  }
}

TEST(ZXFormatsSP, ExportReadsMemoryAsTheProcessorSeesIt) {
  TZXFormatContext context("TZXSpectrum128");
  TZXSpectrum48& machine = context.Spectrum();
  FillPages(machine, 8);
  // Port 07h puts RAM page 7 at C000h, so the image must hold pages 5, 2 and 7.
  machine.WritePort(0x7FFD, 0x07);
  TMemoryStream out;
  TExporterSP::ExportTo(out, context);
  const uint8_t* image = out.Bytes().data() + 38;
  EXPECT_EQ(std::vector<uint8_t>(image, image + 0x4000), PageBytes(machine, 5));
  EXPECT_EQ(std::vector<uint8_t>(image + 0x4000, image + 0x8000), PageBytes(machine, 2));
  EXPECT_EQ(std::vector<uint8_t>(image + 0x8000, image + 0xC000), PageBytes(machine, 7));
}

TEST(ZXFormatsSP, ImageStartAndLength) {
  struct Row {
    uint16_t start, length;
    size_t data;  // bytes in the file after the header
    // The FF00h row is cut to 256 bytes at FFFFh, and the 3F00h row loses its first 256 bytes,
    // which fall in the ROM.
    uint16_t first, last;  // addresses written (inclusive); first > last: none
  } rows[] = {
      {0x8000, 0x0100, 0x0100, 0x8000, 0x80FF},
      {0xFF00, 0x1000, 0x1000, 0xFF00, 0xFFFF},  // stops at the end of memory
      {0x9000, 0x1000, 0x0010, 0x9000, 0x900F},  // a short file loads what it has
      {0x3F00, 0x0200, 0x0200, 0x4000, 0x40FF},  // the ROM is left alone
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> file(38, 0);
    file[0] = 'S';
    file[1] = 'P';
    PutWord(file, 2, row.length);
    PutWord(file, 4, row.start);
    // The data is filled with C3h; the count below relies on a fresh context holding no other C3h
    // byte.
    file.resize(38 + row.data, 0xC3);
    TZXFormatContext context("TZXSpectrum48");
    TMemoryStream in(file);
    TImporterSP::ImportFrom(in, context);
    const TMemory& memory = *context.Spectrum().Memory();
    int written = 0;
    for (int a = 0; a < 0x10000; ++a) written += memory.GetByte(a) == 0xC3;
    EXPECT_EQ(written, row.last - row.first + 1) << row.start;
    EXPECT_EQ(memory.GetByte(row.first), 0xC3) << row.start;
    EXPECT_EQ(memory.GetByte(row.last), 0xC3) << row.start;
  }
  // Accept looks at the signature, so 'SQ' is refused. A right signature with a 4-byte file still
  // throws on import, because the 38-byte header is incomplete.
  TMemoryStream wrong(std::vector<uint8_t>{'S', 'Q', 0, 0});
  EXPECT_FALSE(TImporterSP::Accept(wrong));
  TZXFormatContext context("TZXSpectrum48");
  TMemoryStream short_file(std::vector<uint8_t>{'S', 'P', 0, 0});
  EXPECT_THROW(TImporterSP::ImportFrom(short_file, context), EEmulatorError);
}

TEST(ZXFormatsSCR, RoundTripIntoTheShownScreen) {
  TZXFormatContext context("TZXSpectrum128");
  TZXSpectrum48& machine = context.Spectrum();
  FillPages(machine, 8);
  // Bit 3 of 7FFDh shows the screen in page 7, so the export must come from there and not from
  // page 5.
  machine.WritePort(0x7FFD, 0x08);  // the screen in page 7
  TMemoryStream out;
  TExporterSCR::ExportTo(out, context);
  ASSERT_EQ(out.Size(), 6912);
  std::vector<uint8_t> page7 = PageBytes(machine, 7);
  page7.resize(6912);
  EXPECT_EQ(out.Bytes(), page7);
  TZXFormatContext target("TZXSpectrum48");
  out.Seek(0);
  EXPECT_TRUE(TImporterSCR::Accept(out));
  TImporterSCR::ImportFrom(out, target);
  const uint8_t* screen = target.Spectrum().Memory()->Data() + 0x4000;
  EXPECT_EQ(std::vector<uint8_t>(screen, screen + 6912), out.Bytes());
  // Switches is 1 from the constructor alone, so the 48K target was kept.
  EXPECT_EQ(target.Switches, 1);  // a screen never switches the machine
}

TEST(ZXFormatsSCR, ForcedLongFileReadsOnlyTheScreen) {
  TZXFormatEmulator emulator("ZX/Spectrum48.cfg");
  std::string path = ZXTempFile("long.scr");
  WriteBytes(path, std::vector<uint8_t>(6913, 0x5A));
  // 6913 bytes fails detection by size; passing the importer's index forces it, and then only the
  // first 6912 bytes load, so 4000h + 6912 keeps its old value.
  EXPECT_FALSE(emulator.Open(path));  // not an SCR file by its size
  ASSERT_TRUE(emulator.Open(path, Importers().IndexOf("TImporterSCR")));
  const TMemory& memory = *emulator.Machine()->Memory();
  EXPECT_EQ(memory.GetByte(0x4000), 0x5A);
  EXPECT_EQ(memory.GetByte(0x4000 + 6911), 0x5A);
  EXPECT_NE(memory.GetByte(0x4000 + 6912), 0x5A);
}
