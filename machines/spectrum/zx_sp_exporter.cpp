/*
 * Writes the current Spectrum as an SP file: a 38-byte header of registers, border and interrupt
 * state, then the 48 KB from 4000h. The memory is read through ZXReadMemory, so a 128-type model
 * gives whatever pages are mapped there at that moment.
 */
#include "machines/spectrum/zx_sp_exporter.h"

#include <vector>

#include "cpu/z80/zilog80.h"
#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum48.h"

static TExporterRegistration<TExporterSP> SPExporterRegistration(RankSPExport, "TExporterSP");

bool TExporterSP::CanExport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

void TExporterSP::ExportTo(TStream& stream, TDocumentContext& context) {
  TZXSpectrum48* machine = CurrentSpectrum(context);
  if (!machine) ZXFormatError("SZXErrorNotSpectrum");
  const TZilog80& cpu = *machine->Processor();
  uint8_t h[38] = {'S', 'P'};
  // Image length C000h and start 4000h describe exactly the 48 KB written after the header.
  ZXPutWord(h + 2, 0xC000);
  ZXPutWord(h + 4, 0x4000);
  ZXPutWord(h + 6, cpu.GetBC());
  ZXPutWord(h + 8, cpu.GetDE());
  ZXPutWord(h + 10, cpu.GetHL());
  ZXPutWord(h + 12, cpu.GetAF());
  ZXPutWord(h + 14, cpu.GetIX());
  ZXPutWord(h + 16, cpu.GetIY());
  ZXPutWord(h + 18, cpu.GetBC1());
  ZXPutWord(h + 20, cpu.GetDE1());
  ZXPutWord(h + 22, cpu.GetHL1());
  ZXPutWord(h + 24, cpu.GetAF1());
  h[26] = cpu.GetR();
  h[27] = cpu.I;
  ZXPutWord(h + 28, cpu.GetSP());
  ZXPutWord(h + 30, cpu.GetPC());
  h[34] = machine->BorderColor & 7;
  // Status word: 8 for IM 0, 2 for IM 2, 0 for IM 1, plus 1 for IFF1 and 4 for IFF2; IM 2 with
  // both flags gives 7. Bytes 32, 33 and 35 stay zero.
  int status = cpu.IM == 0 ? 8 : cpu.IM == 2 ? 2 : 0;
  if (cpu.IFF1) status += 1;
  if (cpu.IFF2) status += 4;
  ZXPutWord(h + 36, static_cast<uint16_t>(status));
  stream.Write(h, sizeof h);
  std::vector<uint8_t> ram(0xC000);
  ZXReadMemory(*machine, 0x4000, ram.data(), ram.size());
  stream.Write(ram.data(), ram.size());
}
