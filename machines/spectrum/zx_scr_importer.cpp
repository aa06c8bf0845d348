/*
 * Loads an SCR dump into the screen the machine shows, at block offset ScreenMode, after checking
 * that 6912 bytes fit inside memory.
 */
#include "machines/spectrum/zx_scr_importer.h"

#include <vector>

#include "chips/memory/memory.h"
#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum48.h"

static TImporterRegistration<TImporterSCR> SCRImporterRegistration(RankSCRImport, "TImporterSCR");

bool TImporterSCR::CanImport(TDocumentContext& context) { return CurrentSpectrum(context) != nullptr; }

void TImporterSCR::ImportFrom(TStream& stream, TDocumentContext& context) {
  TZXSpectrum48* machine = CurrentSpectrum(context);
  if (!machine) ZXFormatError("SZXErrorNotSpectrum");
  TMemory& memory = *machine->Memory();
  if (machine->ScreenMode < 0 || int64_t(machine->ScreenMode) + ScreenSize > memory.Size())
    ZXFormatError("SZXErrorPageOutside", "SCR");
  // Bytes are read into a buffer and only as many as were read are copied, so a short file changes
  // just the start of the screen.
  std::vector<uint8_t> screen(ScreenSize);
  // Reading starts at the file's beginning, whatever position the stream had.
  stream.Seek(0);
  size_t count = stream.Read(screen.data(), screen.size());
  std::copy_n(screen.begin(), count, memory.Data() + machine->ScreenMode);
}
