/*
 * Copies the screen bytes straight from the memory block at the machine's ScreenMode offset, with
 * the same bounds test the SCR importer uses.
 */
#include "machines/spectrum/zx_scr_exporter.h"

#include "chips/memory/memory.h"
#include "machines/spectrum/zx_scr_importer.h"
#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum48.h"

static TExporterRegistration<TExporterSCR> SCRExporterRegistration(RankSCRExport, "TExporterSCR");

// Offered only while the current machine is a Spectrum.
bool TExporterSCR::CanExport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

void TExporterSCR::ExportTo(TStream& stream, TDocumentContext& context) {
  TZXSpectrum48* machine = CurrentSpectrum(context);
  if (!machine) ZXFormatError("SZXErrorNotSpectrum");
  const TMemory& memory = *machine->Memory();
  // The 64-bit sum keeps a ScreenMode near the int32 limit from wrapping past the test.
  if (machine->ScreenMode < 0 || int64_t(machine->ScreenMode) + TImporterSCR::ScreenSize > memory.Size())
    ZXFormatError("SZXErrorPageOutside", "SCR");
  stream.Write(memory.Data() + machine->ScreenMode, TImporterSCR::ScreenSize);
}
