/*
 * Parses SP files into a TZXSnapshot for the 48K model, checking size and signature before any
 * field is taken, then hands it to Apply. MachineClassOf parses the whole file as well, so a
 * damaged file is refused there too.
 */
#include "machines/spectrum/zx_sp_importer.h"

#include <algorithm>

#include "machines/spectrum/zx_snapshot.h"

static TImporterRegistration<TImporterSP> SPImporterRegistration(RankSPImport, "TImporterSP");

bool TImporterSP::Accept(TStream& stream) {
  uint8_t signature[2];
  stream.Seek(0);
  return stream.Read(signature, 2) == 2 && signature[0] == 'S' && signature[1] == 'P';
}

bool TImporterSP::CanImport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

std::string TImporterSP::MachineClassOf(TStream& stream) { return Read(stream).MachineClass; }

TZXSnapshot TImporterSP::Read(TStream& stream) {
  std::vector<uint8_t> file = ReadZXFile(stream, HeaderSize + 0x10000);
  if (static_cast<int64_t>(file.size()) < HeaderSize) ZXFormatError("SZXErrorFileTooShort", "SP");
  const uint8_t* h = file.data();
  if (h[0] != 'S' || h[1] != 'P') ZXFormatError("SZXErrorSignature", "SP");
  TZXSnapshot s;
  s.MachineClass = "TZXSpectrum48";
  s.MinOffset = 0x4000;  // the image never overwrites the ROM
  const uint16_t length = ZXWord(h + 2), start = ZXWord(h + 4);
  s.BC = ZXWord(h + 6);
  s.DE = ZXWord(h + 8);
  s.HL = ZXWord(h + 10);
  s.AF = ZXWord(h + 12);
  s.IX = ZXWord(h + 14);
  s.IY = ZXWord(h + 16);
  s.BC1 = ZXWord(h + 18);
  s.DE1 = ZXWord(h + 20);
  s.HL1 = ZXWord(h + 22);
  s.AF1 = ZXWord(h + 24);
  s.R = h[26];
  s.I = h[27];
  s.SP = ZXWord(h + 28);
  s.PC = ZXWord(h + 30);
  s.Border = h[34] & 7;
  const uint16_t status = ZXWord(h + 36);
  s.IFF1 = status & 1;
  s.IFF2 = (status & 4) != 0;
  // Bit 8 wins over bit 2, so status 0Ah still means IM 0; neither bit means IM 1.
  s.IM = (status & 8) ? 0 : (status & 2) ? 2 : 1;
  // The image is cut to the declared length, the end of the address space and the bytes present:
  // start 4000h, length C000h and a full file give C000h bytes; start 0 lets up to 64 KB through
  // and MinOffset drops the ROM part.
  size_t count = std::min<size_t>({length, size_t(0x10000) - start, file.size() - HeaderSize});
  s.Blocks.push_back({start, std::vector<uint8_t>(h + HeaderSize, h + HeaderSize + count)});
  return s;
}

void TImporterSP::ImportFrom(TStream& stream, TDocumentContext& context) { Read(stream).Apply(context); }
