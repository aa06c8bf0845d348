/*
 * Registers the VEC and VE0 importers under their ranks and names, and implements the import steps
 * they share. ImportFrom finds the Vector-06C behind the document, refuses a missing machine or an
 * oversized stream with a translated error, reads the stream whole from its start and hands the
 * bytes to LoadProgram. Nothing reaches the machine until every check has passed.
 */
#include "machines/vector06c/vector06c_program_importer.h"

#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/languages.h"
#include "machines/vector06c/vector06c.h"

static TImporterRegistration<TEmulatorVECImporter> VECImporterRegistration(RankVEC, "TEmulatorVECImporter");
static TImporterRegistration<TEmulatorVE0Importer> VE0ImporterRegistration(RankVE0, "TEmulatorVE0Importer");

TVector06C* TVector06CProgramImporter::CurrentVector(TDocumentContext& context) {
  return dynamic_cast<TVector06C*>(context.Machine());
}

bool TVector06CProgramImporter::CanImport(TDocumentContext& context) { return CurrentVector(context) != nullptr; }

void TVector06CProgramImporter::ImportFrom(TStream& stream, TDocumentContext& context, int64_t max_size,
                                           uint16_t address) {
  TVector06C* machine = CurrentVector(context);
  if (!machine) throw EEmulatorError(Translate("SFormatUndefined"));
  const int64_t size = stream.Size();
  // A stream that reports a negative size is refused as well. The bytes actually read are checked
  // again below.
  if (size < 0 || size > max_size)
    throw EEmulatorError(Translate("SVectorProgramTooLarge") + " (" + std::to_string(size) + ")");
  stream.Seek(0);
  const std::vector<uint8_t> bytes = stream.ReadAll();
  if (static_cast<int64_t>(bytes.size()) > max_size)
    throw EEmulatorError(Translate("SVectorProgramTooLarge") + " (" + std::to_string(bytes.size()) + ")");
  // The load address is also the start address.
  machine->LoadProgram(bytes.data(), bytes.size(), address, address);
}
