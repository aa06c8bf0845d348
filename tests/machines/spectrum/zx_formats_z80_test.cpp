/*
 * Tests the Z80 snapshot importer. Expand decodes the ED ED runs. Version 1 files carry 48K after
 * a 30-byte header; versions 2 and 3 carry an extra header whose length and hardware mode choose
 * the model, then blocks naming their page. Header, Versioned, AddBlock and FilledPage build files
 * byte by byte, so each test controls every offset, and Load imports them into a TZXFormatContext.
 * Refused files must leave the machine object and its memory untouched.
 */
#include <gtest/gtest.h>

#include "chips/sound/ay8910.h"
#include "machines/spectrum/zx_z80_importer.h"
#include "tests/machines/spectrum/zx_formats_support.h"

namespace {

// A 30-byte header with recognisable registers; PC 0 marks versions 2 and 3.
std::vector<uint8_t> Header(uint16_t pc, uint8_t flags) {
  std::vector<uint8_t> h(30, 0);
  h[0] = 0x11;  // A
  h[1] = 0x22;  // F
  PutWord(h, 2, 0x3344);
  PutWord(h, 4, 0x5566);
  PutWord(h, 6, pc);
  PutWord(h, 8, 0xFF00);
  h[10] = 0x3F;
  h[11] = 0x85;  // bit 7 is ignored, bit 0 of flags gives it
  h[12] = flags;
  PutWord(h, 13, 0x7788);
  PutWord(h, 15, 0x99AA);
  PutWord(h, 17, 0xBBCC);
  PutWord(h, 19, 0xDDEE);
  h[21] = 0x12;
  h[22] = 0x34;
  PutWord(h, 23, 0x5678);
  PutWord(h, 25, 0x9ABC);
  // Bytes 27, 28 and 29 give IFF1 1, IFF2 0 and interrupt mode 2.
  h[27] = 1;
  h[28] = 0;
  h[29] = 2;
  return h;
}

// Version 2 or 3: the header, the extra header of the given length, blocks.
std::vector<uint8_t> Versioned(uint16_t length, uint8_t mode, uint8_t port7ffd, uint16_t pc = 0x8000) {
  // Flags 0Ah put border 5 in bits 1-3 (0Ah >> 1 = 5), and PC 0 in the base header marks version 2
  // or 3.
  std::vector<uint8_t> file = Header(0, 0x0A);
  // The length word sits at offsets 30-31, so extra header byte k is file byte 32 + k.
  file.push_back(static_cast<uint8_t>(length));
  file.push_back(static_cast<uint8_t>(length >> 8));
  std::vector<uint8_t> extra(length, 0);
  // Fields are written only when the length covers them, so a length of 2 leaves the file without
  // a mode byte.
  if (length >= 2) PutWord(extra, 0, pc);
  if (length >= 3) extra[2] = mode;
  if (length >= 4) extra[3] = port7ffd;
  // Anything past 54 bytes must be skipped, not read as a block header.
  for (size_t k = 55; k < extra.size(); ++k) extra[k] = 0xAA;
  file.insert(file.end(), extra.begin(), extra.end());
  return file;
}

void AddBlock(std::vector<uint8_t>& file, uint8_t page, const std::vector<uint8_t>& data, bool raw = false) {
  // FFFFh as the length marks a raw 16 KB block; otherwise the length counts compressed bytes.
  file.push_back(raw ? 0xFF : static_cast<uint8_t>(data.size()));
  file.push_back(raw ? 0xFF : static_cast<uint8_t>(data.size() >> 8));
  file.push_back(page);
  file.insert(file.end(), data.begin(), data.end());
}

// A compressed 16 KB page of one byte value: 64 runs of 255, one of 64.
std::vector<uint8_t> FilledPage(uint8_t value) {
  std::vector<uint8_t> data;
  // Each run is ED ED, a count and a value; 64 × 255 + 64 = 16384 fills the page exactly.
  for (int k = 0; k < 64; ++k) data.insert(data.end(), {0xED, 0xED, 0xFF, value});
  data.insert(data.end(), {0xED, 0xED, 0x40, value});
  return data;
}

TZXFormatContext& Load(TZXFormatContext& context, const std::vector<uint8_t>& file) {
  TMemoryStream in(file);
  TEmulatorZ80Importer::ImportFrom(in, context);
  return context;
}

bool PageIs(TZXSpectrum48& machine, int page, uint8_t value) {
  return PageBytes(machine, page) == std::vector<uint8_t>(0x4000, value);
}

}  // namespace

TEST(ZXFormatsZ80, Expansion) {
  struct Row {
    std::vector<uint8_t> in;
    size_t limit, tail;
    std::vector<uint8_t> out;
  } rows[] = {
      {{0xED, 0xED, 0x05, 0xAA}, 100, 0, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
      {{0xED, 0x12}, 100, 0, {0xED, 0x12}},
      {{0x01, 0xED, 0xED, 0x03}, 100, 0, {0x01, 0xED, 0xED, 0x03}},  // cut run: literal bytes
      {{0xED, 0xED, 0x05, 0xAA}, 3, 0, {0xAA, 0xAA, 0xAA}},          // never past the limit
      {{0x07, 0x00, 0xED, 0xED, 0x00}, 100, 3, {0x07, 0x00}},        // version 1: last three never start
      {{0xED, 0xED, 0x00, 0x55, 0x01}, 100, 0, {0x01}},
  };
  // Expand takes the data, its size, the output limit and a tail length; runs cut short by the end
  // stay literal, a count of 0 emits nothing, and with tail 3 the last three bytes, the version 1
  // end marker, never reach the output.
  for (const Row& row : rows)
    EXPECT_EQ(TEmulatorZ80Importer::Expand(row.in.data(), row.in.size(), row.limit, row.tail), row.out);
}

TEST(ZXFormatsZ80, Version1RawAndCompressed) {
  // Raw: flag FFh reads as 01h: R bit 7, border 0, not compressed.
  std::vector<uint8_t> raw = Header(0x8765, 0xFF);
  for (int k = 0; k < 0xC000; ++k) raw.push_back(static_cast<uint8_t>(k ^ (k >> 8)));
  // The context starts as a 128K; a version 1 file switches it to a 48K.
  TZXFormatContext context("TZXSpectrum128");
  Load(context, raw);
  ASSERT_STREQ(context.Machine()->ClassName(), "TZXSpectrum48");
  TZilog80& cpu = *context.Spectrum().Processor();
  EXPECT_EQ(cpu.GetAF(), 0x1122);
  EXPECT_EQ(cpu.GetBC(), 0x3344);
  EXPECT_EQ(cpu.GetHL(), 0x5566);
  EXPECT_EQ(cpu.GetPC(), 0x8765);
  EXPECT_EQ(cpu.GetSP(), 0xFF00);
  EXPECT_EQ(cpu.I, 0x3F);
  // R is the header's 05h with bit 7 taken from flag bit 0; FFh read as 01h gives 85h, while the
  // packed file's flags 2Ah give 05h.
  EXPECT_EQ(cpu.GetR(), 0x85);
  EXPECT_EQ(cpu.GetDE(), 0x7788);
  EXPECT_EQ(cpu.GetBC1(), 0x99AA);
  EXPECT_EQ(cpu.GetDE1(), 0xBBCC);
  EXPECT_EQ(cpu.GetHL1(), 0xDDEE);
  EXPECT_EQ(cpu.GetAF1(), 0x1234);
  EXPECT_EQ(cpu.GetIY(), 0x5678);
  EXPECT_EQ(cpu.GetIX(), 0x9ABC);
  EXPECT_TRUE(cpu.IFF1);
  EXPECT_FALSE(cpu.IFF2);
  EXPECT_EQ(cpu.IM, 2);
  EXPECT_EQ(context.Spectrum().BorderColor, 0);
  for (int k = 0; k < 0xC000; k += 0x1111)
    EXPECT_EQ(context.Spectrum().Memory()->GetByte(0x4000 + k), static_cast<uint8_t>(k ^ (k >> 8)));

  // Compressed (flag bit 5), border 5, with the end marker after the data.
  std::vector<uint8_t> packed = Header(0x8765, 0x20 | 0x0A);
  for (uint8_t v : {0x11, 0x22, 0x33}) {
    std::vector<uint8_t> page = FilledPage(v);
    packed.insert(packed.end(), page.begin(), page.end());
  }
  // The version 1 end marker 00 ED ED 00 follows the three pages.
  packed.insert(packed.end(), {0x00, 0xED, 0xED, 0x00});
  TZXFormatContext second("TZXSpectrum48");
  Load(second, packed);
  EXPECT_EQ(second.Spectrum().BorderColor, 5);
  EXPECT_EQ(second.Spectrum().Processor()->GetR(), 0x05);
  EXPECT_TRUE(PageIs(second.Spectrum(), 1, 0x11));
  EXPECT_TRUE(PageIs(second.Spectrum(), 2, 0x22));
  EXPECT_TRUE(PageIs(second.Spectrum(), 3, 0x33));
}

TEST(ZXFormatsZ80, Version3Paging128) {
  // Length 54 makes it version 3 and mode 4 a 128K; a page byte n from 3 to 10 names RAM page n -
  // 3, so 3, 4, 8 and 10 fill pages 0, 1, 5 and 7.
  std::vector<uint8_t> file = Versioned(54, 4, 0x17);
  AddBlock(file, 3, FilledPage(0x30));             // RAM page 0
  AddBlock(file, 10, FilledPage(0x37));            // RAM page 7
  AddBlock(file, 8, std::vector<uint8_t>(0x4000, 0x35), true);  // page 5, raw, then more blocks
  AddBlock(file, 4, FilledPage(0x31));
  AddBlock(file, 0, FilledPage(0xEE));             // ROM images are skipped
  AddBlock(file, 2, FilledPage(0xEE));
  AddBlock(file, 11, FilledPage(0xEE));
  TZXFormatContext context("TZXSpectrum48");
  Load(context, file);
  ASSERT_STREQ(context.Machine()->ClassName(), "TZXSpectrum128");
  TZXSpectrum128& m = context.Spectrum128();
  EXPECT_TRUE(PageIs(m, 0, 0x30));
  EXPECT_TRUE(PageIs(m, 1, 0x31));
  // No block names page byte 5, so RAM page 2 keeps the zeros of a fresh machine.
  EXPECT_TRUE(PageIs(m, 2, 0x00));
  EXPECT_TRUE(PageIs(m, 5, 0x35));
  EXPECT_TRUE(PageIs(m, 7, 0x37));
  EXPECT_EQ(m.Port7FFD, 0x17);
  EXPECT_EQ(m.Banks[3], 7 * 0x4000);
  // Versioned writes PC 8000h into the extra header, which overrides the 0 in the base header.
  EXPECT_EQ(m.Processor()->GetPC(), 0x8000);
  EXPECT_EQ(m.BorderColor, 5);
}

TEST(ZXFormatsZ80, HardwareModes) {
  struct Row {
    uint16_t length;
    uint8_t mode;
    const char* machine;
  } rows[] = {
      {54, 0, "TZXSpectrum48"},     {54, 1, "TZXSpectrum48"},    {23, 3, "TZXSpectrum128"},
      {54, 3, "TZXSpectrum48"},     {23, 4, "TZXSpectrum128"},   {54, 6, "TZXSpectrum128"},
      {55, 7, "TZXSpectrumPlus3"},  {54, 8, "TZXSpectrumPlus3"}, {54, 9, "TPentagon512"},
      {54, 10, "TScorpion256"},     {54, 12, "TZXSpectrumPlus2"}, {55, 13, "TZXSpectrumPlus2A"},
  };
  for (const Row& row : rows) {
    std::vector<uint8_t> file = Versioned(row.length, row.mode, 0x03);
    AddBlock(file, 8, FilledPage(0x48));
    TZXFormatContext context("TZXSpectrum48");
    Load(context, file);
    ASSERT_STREQ(context.Machine()->ClassName(), row.machine) << int(row.mode);
    TZXSpectrum48& m = context.Spectrum();
    if (auto* paged = dynamic_cast<TZXSpectrum128*>(&m)) {
      // Page byte 8 means RAM page 5 on a paged model but 4000h-7FFFh, block page 1, on a 48K.
      EXPECT_TRUE(PageIs(m, 5, 0x48)) << int(row.mode);  // page byte 8 is RAM page 5
      EXPECT_EQ(paged->Banks[3], 3 * 0x4000) << int(row.mode);
    } else {
      EXPECT_TRUE(PageIs(m, 1, 0x48)) << int(row.mode);  // 4000h-7FFFh
    }
  }
}

TEST(ZXFormatsZ80, LongExtraHeaderAndPlus3Paging) {
  // 55 bytes: the last one is the +3's 1FFDh; the blocks follow all of it.
  std::vector<uint8_t> file = Versioned(55, 7, 0x00);
  // File byte 32 + 54 is the 55th extra byte; mode 7 gives a +3, and page byte 7 loads RAM page 4,
  // which special paging maps at 0000h.
  file[32 + 54] = 0x05;  // special paging: RAM 4, 5, 6, 3
  AddBlock(file, 7, FilledPage(0x44));
  TZXFormatContext context;
  Load(context, file);
  TZXSpectrum128& m = context.Spectrum128();
  EXPECT_TRUE(PageIs(m, 4, 0x44));
  EXPECT_EQ(m.Port1FFD, 0x05);
  EXPECT_EQ(m.Banks[0], 4 * 0x4000);

  // Longer still: everything after the understood bytes is skipped.
  std::vector<uint8_t> longer = Versioned(60, 0, 0);
  AddBlock(longer, 5, FilledPage(0x55));
  TZXFormatContext second;
  Load(second, longer);
  EXPECT_TRUE(PageIs(second.Spectrum(), 3, 0x55));
}

TEST(ZXFormatsZ80, Paging48K) {
  // On a 48K, page bytes 8, 4 and 5 fill 4000h, 8000h and C000h; 1, 0 and 3 name nothing there and
  // are skipped.
  std::vector<uint8_t> file = Versioned(54, 0, 0);
  AddBlock(file, 8, FilledPage(0x48));
  AddBlock(file, 4, FilledPage(0x84));
  AddBlock(file, 5, FilledPage(0xC5));
  AddBlock(file, 1, FilledPage(0xEE));  // skipped
  AddBlock(file, 0, FilledPage(0xEE));  // the ROM: skipped
  AddBlock(file, 3, FilledPage(0xEE));
  TZXFormatContext context;
  TZXSpectrum48& before = context.Spectrum();
  // A marker in the ROM area, which must survive because block 0 is skipped; the check on &m shows
  // the 48K object itself was kept.
  before.Memory()->SetByte(0x100, 0x99);
  Load(context, file);
  TZXSpectrum48& m = context.Spectrum();
  EXPECT_EQ(&m, &before);
  EXPECT_TRUE(PageIs(m, 1, 0x48));
  EXPECT_TRUE(PageIs(m, 2, 0x84));
  EXPECT_TRUE(PageIs(m, 3, 0xC5));
  EXPECT_EQ(m.Memory()->GetByte(0x100), 0x99);
}

TEST(ZXFormatsZ80, BlockStaysInItsPage) {
  // A block that expands to 20 000 bytes fills its page and stops there.
  std::vector<uint8_t> file = Versioned(54, 4, 0);
  std::vector<uint8_t> data = FilledPage(0x61);
  // Twenty more runs of 200 (C8h) bytes follow the full page; they must be dropped rather than
  // spill into page 1.
  for (int k = 0; k < 20; ++k) data.insert(data.end(), {0xED, 0xED, 0xC8, 0x62});
  AddBlock(file, 3, data);
  // Page byte 5 names RAM page 2; only its first two bytes are checked, since a two-byte block
  // loads only those.
  AddBlock(file, 5, {0x01, 0x02});  // a short block fills the start of page 2
  TZXFormatContext context("TZXSpectrum128");
  FillPages(context.Spectrum(), 8);
  std::vector<uint8_t> page1 = PageBytes(context.Spectrum(), 1);
  Load(context, file);
  EXPECT_TRUE(PageIs(context.Spectrum(), 0, 0x61));
  EXPECT_EQ(PageBytes(context.Spectrum(), 1), page1);
  EXPECT_EQ(context.Spectrum().Memory()->GetByte(2 * 0x4000), 0x01);
  EXPECT_EQ(context.Spectrum().Memory()->GetByte(2 * 0x4000 + 1), 0x02);
}

TEST(ZXFormatsZ80, RefusedFilesLeaveTheMachineAlone) {
  auto with_block = [](std::vector<uint8_t> file) {
    AddBlock(file, 8, FilledPage(0x48));
    return file;
  };
  auto im3 = Header(0x8000, 0);
  im3[29] = 3;
  auto cut_header = Versioned(54, 0, 0);
  // Length 54 needs 32 + 54 = 86 bytes, so 60 bytes cut the extra header.
  cut_header.resize(60);
  auto cut_block = with_block(Versioned(54, 0, 0));
  cut_block.push_back(0x10);  // one byte of a block header
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"too short", std::vector<uint8_t>(29, 0)},
      {"no extra header length", Header(0, 0)},
      {"extra header of 2", with_block(Versioned(2, 0, 0))},
      {"mode 11", with_block(Versioned(54, 11, 0))},
      {"mode 14", with_block(Versioned(54, 14, 0))},
      {"mode 128", with_block(Versioned(54, 128, 0))},
      {"interrupt mode 3", im3},
      {"extra header cut", cut_header},
      {"block header cut", cut_block},
  };
  for (const Row& row : rows) {
    TZXFormatContext context("TZXSpectrum128");
    TMachine* before = context.Machine();
    // A marker at 5000h, with the machine pointer taken before, shows that a refused import
    // neither wrote memory nor switched the machine.
    context.Spectrum().Memory()->SetByte(0x5000, 0x77);
    TMemoryStream in(row.bytes);
    EXPECT_THROW(TEmulatorZ80Importer::ImportFrom(in, context), EEmulatorError) << row.what;
    EXPECT_EQ(context.Machine(), before) << row.what;
    EXPECT_EQ(context.Spectrum().Memory()->GetByte(0x5000), 0x77) << row.what;
  }
}

TEST(ZXFormatsZ80, Version2SoundChip) {
  // Mode 3 with a 23-byte header is a 128K. Extra byte 6 is the last selected sound register and
  // bytes 7-22 are registers 0-15, so 34h and 02h give tone A period 234h and byte 7 + 13 gives
  // the envelope shape.
  std::vector<uint8_t> file = Versioned(23, 3, 0x10);
  file[32 + 6] = 7;  // last register selected
  file[32 + 7] = 0x34;  // tone A period, low and high
  file[32 + 8] = 0x02;
  file[32 + 7 + 13] = 0x0E;  // envelope shape
  AddBlock(file, 8, FilledPage(0x48));
  TZXFormatContext context;
  Load(context, file);
  TZXSpectrum48& m = context.Spectrum();
  ASSERT_STREQ(m.ClassName(), "TZXSpectrum128");
  ASSERT_NE(m.AY(), nullptr);
  EXPECT_EQ(m.AY()->TonePeriod(0), 0x234);
  EXPECT_EQ(m.AY()->EnvelopeShape(), 0x0E);
  EXPECT_EQ(m.AY()->CurrentRegister(), 7);
}
