/*
 * Turns a Z80 snapshot into a TZXSnapshot. The 30-byte header supplies the registers. A non-zero
 * PC there marks version 1, whose body is one 48K image from 4000h. Otherwise an extra header
 * names the hardware and paging ports, and numbered page blocks follow. Read does all the parsing:
 * MachineClassOf keeps only the model it finds, and ImportFrom applies the whole result to the
 * document context. Expand decodes the ED ED runs for both the version 1 body and the compressed
 * blocks.
 */
#include "machines/spectrum/zx_z80_importer.h"

#include <algorithm>
#include <string>

#include "machines/spectrum/zx_snapshot.h"

static TImporterRegistration<TEmulatorZ80Importer> Z80ImporterRegistration(RankZ80, "TEmulatorZ80Importer");

namespace {

constexpr int32_t Page = 0x4000;

// MachineClass becomes the snapshot's model. Paged selects the 7FFDh, 1FFDh and AY fields, a
// MinOffset of 0, and the paged numbering in PageOf.
struct THardware {
  const char* MachineClass;
  bool Paged;
};

// The model a version 2 or 3 file was taken on; null for hardware this
// program does not emulate.
const THardware* HardwareOf(uint8_t mode, uint16_t extra_length) {
  static const THardware Spectrum48{"TZXSpectrum48", false}, Spectrum128{"TZXSpectrum128", true},
      Plus3{"TZXSpectrumPlus3", true}, Pentagon{"TPentagon512", true}, Scorpion{"TScorpion256", true},
      Plus2{"TZXSpectrumPlus2", true}, Plus2A{"TZXSpectrumPlus2A", true};
  switch (mode) {
    case 0:  // 48K
    case 1:  // 48K with Interface 1
    case 2:  // SamRam
      return &Spectrum48;
    case 3:  // 128K in version 2, 48K with the MGT interface in version 3
      // The extra header's length tells the two versions apart, so the same mode byte needs it.
      return extra_length == 23 ? &Spectrum128 : &Spectrum48;
    case 4:
    case 5:
    case 6:
      return &Spectrum128;
    case 7:
    case 8:  // some writers store the +3 as 8
      return &Plus3;
    case 9:
      return &Pentagon;
    case 10:
      return &Scorpion;
    case 12:
      return &Plus2;
    case 13:
      return &Plus2A;
    default:
      return nullptr;
  }
}

// RAM page of a block's page byte; -1 for ROM images and unknown pages.
int32_t PageOf(uint8_t page_byte, bool paged) {
  // Paged models number their blocks 3 to 10 for RAM pages 0 to 7, so byte 8 gives page 5. A 48K
  // image uses 8, 4 and 5 for offsets 4000h, 8000h and C000h, because the caller multiplies the
  // page by 4000h.
  if (paged) return page_byte >= 3 && page_byte <= 10 ? page_byte - 3 : -1;
  switch (page_byte) {
    case 4:
      return 2;
    case 5:
      return 3;
    case 8:
      return 1;
    default:
      return -1;
  }
}

}  // namespace

bool TEmulatorZ80Importer::CanImport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

std::string TEmulatorZ80Importer::MachineClassOf(TStream& stream) { return Read(stream).MachineClass; }

// For example, ED ED 03 41 expands to 41 41 41. A count of 0 writes nothing but still consumes
// four bytes. An ED ED with fewer than four bytes left is copied literally. A run never pushes the
// output past limit.
std::vector<uint8_t> TEmulatorZ80Importer::Expand(const uint8_t* data, size_t size, size_t limit, size_t tail) {
  std::vector<uint8_t> out;
  out.reserve(limit);
  size_t p = 0;
  while (p + tail < size && out.size() < limit) {
    if (p + 3 < size && data[p] == 0xED && data[p + 1] == 0xED) {
      size_t count = std::min<size_t>(data[p + 2], limit - out.size());
      out.insert(out.end(), count, data[p + 3]);
      p += 4;
    } else {
      out.push_back(data[p++]);
    }
  }
  return out;
}

TZXSnapshot TEmulatorZ80Importer::Read(TStream& stream) {
  // Eight raw pages with their headers and a full extra header, generously.
  std::vector<uint8_t> file = ReadZXFile(stream, 1 << 20);
  const size_t size = file.size();
  if (size < HeaderSize) ZXFormatError("SZXErrorFileTooShort", "Z80");
  const uint8_t* h = file.data();
  TZXSnapshot s;
  // In the flags byte, bit 0 is bit 7 of R, bits 1-3 hold the border and bit 5 marks a compressed
  // body. FFh is read as 1.
  uint8_t flags = h[12] == 0xFF ? 1 : h[12];
  s.AF = static_cast<uint16_t>(h[0] << 8 | h[1]);
  s.BC = ZXWord(h + 2);
  s.HL = ZXWord(h + 4);
  s.PC = ZXWord(h + 6);
  s.SP = ZXWord(h + 8);
  s.I = h[10];
  s.R = static_cast<uint8_t>((h[11] & 0x7F) | (flags & 1) << 7);
  s.Border = (flags >> 1) & 7;
  s.DE = ZXWord(h + 13);
  s.BC1 = ZXWord(h + 15);
  s.DE1 = ZXWord(h + 17);
  s.HL1 = ZXWord(h + 19);
  s.AF1 = static_cast<uint16_t>(h[21] << 8 | h[22]);
  s.IY = ZXWord(h + 23);
  s.IX = ZXWord(h + 25);
  s.IFF1 = h[27] != 0;
  s.IFF2 = h[28] != 0;
  s.IM = h[29] & 3;
  if (s.IM > 2) ZXFormatError("SZXErrorInterruptMode", std::to_string(s.IM));

  // Versions 2 and 3 store 0 here and keep the real PC in the extra header.
  if (s.PC != 0) {
    s.MachineClass = "TZXSpectrum48";
    s.MinOffset = Page;
    const uint8_t* data = h + HeaderSize;
    // The body is decoded or copied into at most three pages from 4000h. With tail 3, its last
    // three bytes are never read as data.
    size_t count = std::min<size_t>(size - HeaderSize, 0x10000);
    if (flags & 0x20)
      s.Blocks.push_back({Page, Expand(data, count, 3 * Page, 3)});
    else
      s.Blocks.push_back({Page, std::vector<uint8_t>(data, data + std::min<size_t>(count, 3 * Page))});
    return s;
  }

  if (size < HeaderSize + 2) ZXFormatError("SZXErrorFileTooShort", "Z80");
  const uint16_t length = ZXWord(h + HeaderSize);
  const size_t blocks_start = HeaderSize + 2 + length;
  // Bytes 0-2 of the extra header, the PC and the mode, are always read, so a shorter header is an
  // error.
  if (length < 3) ZXFormatError("SZXErrorExtraHeader", std::to_string(length));
  if (blocks_start > size) ZXFormatError("SZXErrorFileTooShort", "Z80");
  // The buffer starts zeroed, so any field past a short header reads as 0. A header longer than 55
  // bytes is cut to 55 here but skipped in full through blocks_start.
  uint8_t extra[MaxExtraHeader] = {};
  std::copy_n(h + HeaderSize + 2, std::min<size_t>(length, MaxExtraHeader), extra);
  const THardware* hardware = HardwareOf(extra[2], length);
  if (!hardware) ZXFormatError("SZXErrorHardwareMode", std::to_string(extra[2]));
  s.MachineClass = hardware->MachineClass;
  s.MinOffset = hardware->Paged ? 0 : Page;
  s.PC = ZXWord(extra);
  if (hardware->Paged) {
    if (length > 3) {
      s.HasPort7FFD = true;
      // The Pentagon 128 has no memory behind 7FFDh bits 6 and 7.
      s.Port7FFD = extra[2] == 9 ? extra[3] & 0x3F : extra[3];
    }
    // Only the +3 and +2A modes carry 1FFDh, at extra header byte 54, which needs a length of 55.
    if (length >= 55 && (extra[2] == 7 || extra[2] == 8 || extra[2] == 13)) {
      s.HasPort1FFD = true;
      s.Port1FFD = extra[54];
    }
    // Bytes past the stored header come from the zeroed buffer, so a short header yields zero
    // registers.
    if (length > 7) {
      s.HasAY = true;
      std::copy_n(extra + 7, 16, s.AYRegisters.begin());
    }
    if (length > 6) {
      s.SelectAY = true;
      s.AYSelected = extra[6];
    }
  }

  size_t p = blocks_start;
  while (p < size) {
    // Each block starts with a length word and a page byte. Length FFFFh marks 16 KB stored raw,
    // and any count is clipped to what the file still holds.
    if (size - p < 3) ZXFormatError("SZXErrorFileTooShort", "Z80 block header");
    const uint16_t n = ZXWord(h + p);
    const uint8_t page_byte = h[p + 2];
    p += 3;
    const bool raw = n == 0xFFFF;
    size_t count = std::min<size_t>(raw ? Page : n, size - p);
    int32_t page = PageOf(page_byte, hardware->Paged);
    // A block for an unknown page or a ROM is still stepped over by its length.
    if (page >= 0) {
      // A block fills its own page and never runs on into the next one.
      std::vector<uint8_t> bytes =
          raw ? std::vector<uint8_t>(h + p, h + p + count) : Expand(h + p, count, Page);
      s.Blocks.push_back({page * Page, std::move(bytes)});
    }
    p += count;
  }
  return s;
}

void TEmulatorZ80Importer::ImportFrom(TStream& stream, TDocumentContext& context) { Read(stream).Apply(context); }
