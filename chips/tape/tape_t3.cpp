/*
 * Moves whole T3 cassettes between a file and the current machine's tape: the importer reads the
 * stream from its start into a byte vector and hands it over as size × 8 bits, and the exporter
 * writes the tape's bytes unchanged and commits the stream. Both fail with an error when the
 * machine has no tape.
 */
#include <vector>

#include "chips/tape/tape.h"
#include "chips/tape/tape_files.h"
#include "framework/errors.h"
#include "framework/machine.h"

TTape* MachineTape(TDocumentContext& context) {
  TMachine* machine = context.Machine();
  return machine ? machine->FindDevice<TTape>() : nullptr;
}

namespace {
TTape& RequireTape(TDocumentContext& context) {
  TTape* tape = MachineTape(context);
  if (!tape) throw EEmulatorError("The machine has no tape recorder");
  return *tape;
}

TImporterRegistration<TImporterT3> RegisterT3(RankT3, "TImporterT3");
TImporterRegistration<TImporterTapeWAV> RegisterTapeWAV(RankTapeWAV, "TImporterTapeWAV");
TExporterRegistration<TExporterT3> RegisterT3Export(RankT3Export, "TExporterT3");
}  // namespace

void TImporterT3::Import(TDocumentContext& context) {
  TTape& tape = RequireTape(context);
  // The bit count must fit the cassette's 32-bit length.
  const int64_t size = Stream().Size();
  // The limit is MaxLength / 8 = 33 554 432 bytes, whose 268 435 456 bits equal MaxLength.
  if (size < 0 || size > TTape::MaxLength / 8) throw EEmulatorError("The tape file is too long: " + FileName());
  Stream().Seek(0);
  std::vector<uint8_t> bytes(size_t(size), 0);
  Stream().ReadBuffer(bytes.data(), bytes.size());
  tape.LoadBits(std::move(bytes), size * 8);
}

void TExporterT3::Export(TDocumentContext& context) {
  const TTape& tape = RequireTape(context);
  Stream().Write(tape.Cassette().data(), tape.Cassette().size());
  Commit();
}
