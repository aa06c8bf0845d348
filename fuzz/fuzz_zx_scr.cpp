// Loads arbitrary bytes as a screen dump, as when the format is forced from
// the dialog whatever the file's size, on models with different screens.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"
#include "fuzz/zx_fuzz_context.h"
#include "machines/spectrum/zx_scr_exporter.h"
#include "machines/spectrum/zx_scr_importer.h"
#include "machines/spectrum/zx_spectrum48.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TZXFuzzContext context;
  static const char* const models[] = {"TZXSpectrum48", "TZXSpectrum128", "TProfi1024K", "TZXATMTurbo2Plus"};
  try {
    context.SwitchMachineExact(models[size ? data[0] & 3 : 0]);
    if (size > 1) {
      // A paging port write first, so the shown screen moves about.
      auto* machine = static_cast<TZXSpectrum48*>(context.Machine());
      machine->WritePort(0x7FFD, data[1]);
    }
    TMemoryStream in(data, size);
    TImporterSCR::Accept(in);
    TImporterSCR::ImportFrom(in, context);
    TMemoryStream out;
    TExporterSCR::ExportTo(out, context);
  } catch (const std::exception&) {
  }
  return 0;
}
