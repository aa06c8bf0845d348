/*
 * Registers the RKSS importer and exporter and gives their checks. Accept and MachineClassOf read
 * only the first bytes from position 0. ImportFrom caps the size, reads the whole stream and lets
 * TRSSSnapshot::Read check it before Apply changes any machine. ExportTo takes the current
 * machine's state and writes it in one call.
 */
#include "machines/shared/rss_importer.h"

#include <cstring>

#include "framework/errors.h"
#include "machines/shared/rk_format_machine.h"
#include "machines/shared/rk_importer.h"
#include "machines/shared/rss_format.h"

static TImporterRegistration<TEmulatorRSSImporter> RSSImporterRegistration(RankRSSImport, "TEmulatorRSSImporter");
static TExporterRegistration<TEmulatorRSSExporter> RSSExporterRegistration(RankRSSExport, "TEmulatorRSSExporter");

bool TEmulatorRSSImporter::Accept(TStream& stream) {
  char signature[4] = {};
  stream.Seek(0);
  return stream.Read(signature, 4) == 4 && std::memcmp(signature, "RKSS", 4) == 0;
}

std::string TEmulatorRSSImporter::MachineClassOf(TStream& stream) {
  uint8_t header[5] = {};
  stream.Seek(0);
  // A short header or a wrong signature gives an empty class, as an unknown model does.
  if (stream.Read(header, sizeof header) != sizeof header || std::memcmp(header, "RKSS", 4) != 0) return {};
  return RSSModelClass(header[4]);
}

bool TEmulatorRSSImporter::CanImport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatRSS) != nullptr;
}

void TEmulatorRSSImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  // The size is checked before ReadAll, so an oversized stream is never read into memory.
  if (stream.Size() > MaxFileSize) RKFormatError("SRSSErrorNotSnapshot", std::to_string(stream.Size()) + " bytes");
  stream.Seek(0);
  TRSSSnapshot::Read(stream.ReadAll()).Apply(context);
}

bool TEmulatorRSSExporter::CanExport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatRSS) != nullptr;
}

void TEmulatorRSSExporter::ExportTo(TStream& stream, TDocumentContext& context) {
  TRKFormatMachine* machine = RKFormatMachineFor(context, TRKFormatMachine::FormatRSS);
  // With no machine that takes RKSS snapshots, the export is aborted.
  if (!machine) throw EAbort();
  const std::vector<uint8_t> bytes = TRSSSnapshot::Take(*machine).Write();
  stream.Write(bytes.data(), bytes.size());
}
