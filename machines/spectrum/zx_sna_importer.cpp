/*
 * Parses an SNA file into a TZXSnapshot without touching the machine; Apply then switches to the
 * named model and loads it. The file's length chooses the layout: exactly Size48 bytes is a 48K
 * snapshot, and anything longer is a 128K one whose page order follows 7FFDh.
 */
#include "machines/spectrum/zx_sna_importer.h"

#include <algorithm>

#include "machines/spectrum/zx_snapshot.h"

static TImporterRegistration<TEmulatorSNAImporter> SNAImporterRegistration(RankSNAImport, "TEmulatorSNAImporter");

bool TEmulatorSNAImporter::CanImport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

// Parses the whole file just to name the model, so a bad file throws here as well.
std::string TEmulatorSNAImporter::MachineClassOf(TStream& stream) { return Read(stream).MachineClass; }

TZXSnapshot TEmulatorSNAImporter::Read(TStream& stream) {
  constexpr int32_t Page = 0x4000;
  // The largest SNA: header, three pages, four bytes, six more pages.
  std::vector<uint8_t> file = ReadZXFile(stream, Size48 + 4 + 6 * Page);
  const auto size = static_cast<int64_t>(file.size());
  if (size < Size48) ZXFormatError("SZXErrorFileTooShort", "SNA");
  const uint8_t* h = file.data();
  TZXSnapshot s;
  s.I = h[0];
  s.HL1 = ZXWord(h + 1);
  s.DE1 = ZXWord(h + 3);
  s.BC1 = ZXWord(h + 5);
  s.AF1 = ZXWord(h + 7);
  s.HL = ZXWord(h + 9);
  s.DE = ZXWord(h + 11);
  s.BC = ZXWord(h + 13);
  s.IY = ZXWord(h + 15);
  s.IX = ZXWord(h + 17);
  s.IFF1 = h[19] != 0;
  // Any nonzero byte 19 sets IFF1; the format has no byte for IFF2, so it is cleared.
  s.IFF2 = false;
  s.R = h[20];
  s.AF = ZXWord(h + 21);
  s.SP = ZXWord(h + 23);
  s.IM = h[25];
  if (s.IM > 2) ZXFormatError("SZXErrorInterruptMode", std::to_string(s.IM));
  s.Border = h[26] & 7;
  const uint8_t* ram = h + HeaderSize;

  if (size == Size48) {
    s.MachineClass = "TZXSpectrum48";
    // MinOffset 4000h keeps Apply off the ROM, and PopPC makes it pull PC off the stack.
    s.MinOffset = Page;
    s.Blocks.push_back({Page, std::vector<uint8_t>(ram, ram + 3 * Page)});
    s.PopPC = true;
    return s;
  }

  // The 128K trailer after the three pages must be complete; the pages after
  // it may come short, and memory keeps what it had for the missing part.
  if (size < Size48 + 4) ZXFormatError("SZXErrorFileTooShort", "SNA 128K");
  s.MachineClass = "TZXSpectrum128";
  const uint8_t* trailer = ram + 3 * Page;
  s.PC = ZXWord(trailer);
  s.HasPort7FFD = true;
  s.Port7FFD = trailer[2];
  const int32_t high = s.Port7FFD & 7;
  const int32_t first[3] = {5, 2, high};
  // Pages 5, 2 and the 7FFDh page come first in the file; 7FFDh = 10h gives high 0, so these
  // blocks land at 14000h, 8000h and 0.
  for (int k = 0; k < 3; ++k) s.Blocks.push_back({first[k] * Page, std::vector<uint8_t>(ram + k * Page, ram + (k + 1) * Page)});
  int64_t at = Size48 + 4;
  for (int32_t page = 0; page < 8 && at < size; ++page) {
    // When high is 5 or 2, six pages follow, otherwise five; a file that ends early just stops the
    // loop.
    if (page == 5 || page == 2 || page == high) continue;
    int64_t count = std::min<int64_t>(Page, size - at);
    s.Blocks.push_back({page * Page, std::vector<uint8_t>(h + at, h + at + count)});
    at += count;
  }
  return s;
}

void TEmulatorSNAImporter::ImportFrom(TStream& stream, TDocumentContext& context) { Read(stream).Apply(context); }
