#include "machines/spectrum/zx_sna_exporter.h"

#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/errors.h"
#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum128.h"

static TExporterRegistration<TEmulatorSNAExporter> SNAExporterRegistration(RankSNAExport, "TEmulatorSNAExporter");

bool TEmulatorSNAExporter::CanExport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

void TEmulatorSNAExporter::ExportTo(TStream& stream, TDocumentContext& context) {
  TZXSpectrum48* machine = CurrentSpectrum(context);
  if (!machine) ZXFormatError("SZXErrorNotSpectrum");
  constexpr int32_t Page = 0x4000;
  const TZilog80& cpu = *machine->Processor();
  const TMemory& memory = *machine->Memory();
  auto* paged = dynamic_cast<TZXSpectrum128*>(machine);
  // A RAM page above 7 at C000h (Pentagon, Scorpion, Profi and ATM
  // extensions) has no place in the 128K layout: saving page 7FFDh AND 7
  // instead would hand the program other memory than it runs with.
  if (paged) {
    const int32_t high_page = paged->Banks[3] / Page;
    if (high_page >= 8 && high_page < paged->RamPages())
      ZXFormatError("SZXErrorSNAHighPage", "page " + std::to_string(high_page));
  }

  uint16_t sp = cpu.GetSP();
  std::vector<uint8_t> ram(3 * Page);
  if (!paged) {
    ZXReadMemory(*machine, Page, ram.data(), ram.size());
    // PC pushed as the processor would: below SP, lost where that is ROM.
    sp = static_cast<uint16_t>(sp - 2);
    for (int k = 0; k < 2; ++k) {
      auto address = static_cast<uint16_t>(sp + k);
      if (address >= Page) ram[address - Page] = static_cast<uint8_t>(cpu.GetPC() >> (8 * k));
    }
  }

  uint8_t h[27];
  h[0] = cpu.I;
  ZXPutWord(h + 1, cpu.GetHL1());
  ZXPutWord(h + 3, cpu.GetDE1());
  ZXPutWord(h + 5, cpu.GetBC1());
  ZXPutWord(h + 7, cpu.GetAF1());
  ZXPutWord(h + 9, cpu.GetHL());
  ZXPutWord(h + 11, cpu.GetDE());
  ZXPutWord(h + 13, cpu.GetBC());
  ZXPutWord(h + 15, cpu.GetIY());
  ZXPutWord(h + 17, cpu.GetIX());
  h[19] = cpu.IFF1 ? 4 : 0;
  h[20] = cpu.GetR();
  ZXPutWord(h + 21, cpu.GetAF());
  ZXPutWord(h + 23, sp);
  h[25] = cpu.IM;
  h[26] = machine->BorderColor & 7;
  stream.Write(h, sizeof h);
  if (!paged) {
    stream.Write(ram.data(), ram.size());
    return;
  }

  // The 128K layout names its pages by 7FFDh alone: pages 5, 2 and the one
  // 7FFDh selects, whatever other paging the model has switched on.
  auto write_page = [&](int32_t page) {
    int32_t offset = paged->RamPage(page);
    if (offset + Page > memory.Size()) throw EEmulatorError("SNA export: page outside the memory block");
    stream.Write(memory.Data() + offset, Page);
  };
  const int32_t high = paged->Port7FFD & 7;
  write_page(5);
  write_page(2);
  write_page(high);
  uint8_t trailer[4];
  ZXPutWord(trailer, cpu.GetPC());
  trailer[2] = paged->Port7FFD;
  trailer[3] = 0;
  stream.Write(trailer, sizeof trailer);
  for (int32_t page = 0; page < 8; ++page)
    if (page != 5 && page != 2 && page != high) write_page(page);
}
