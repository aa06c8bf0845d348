/*
 * Loads a ColecoVision cartridge image. Accept and CanImport only admit files while a ColecoVision
 * is the machine, and Accept also checks the size; ImportFrom checks the size again, switches to
 * the console, resets it and inserts the image.
 */
#include "machines/coleco/coleco_col_importer.h"

#include <vector>

#include "cpu/z80/zilog80.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/machine_environment.h"
#include "machines/coleco/coleco_vision.h"

static TImporterRegistration<TEmulatorCOLImporter> COLImporterRegistration(RankCOL, "TEmulatorCOLImporter");

bool TEmulatorCOLImporter::Accept(TStream& stream) {
  return stream.Size() <= MaxSize && dynamic_cast<TColecoVision*>(MachineEnvironment().CurrentMachine()) != nullptr;
}

bool TEmulatorCOLImporter::CanImport(TDocumentContext& context) {
  return dynamic_cast<TColecoVision*>(context.Machine()) != nullptr;
}

void TEmulatorCOLImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  // Larger images are bank-switched cartridges this console does not page.
  if (stream.Size() > MaxSize)
    throw EEmulatorError(Translate("SCOLErrorTooLarge") + " (" + std::to_string(stream.Size()) + " bytes)");
  stream.Seek(0);
  const std::vector<uint8_t> image = stream.ReadAll();
  // If the switch yields no ColecoVision, the cast gives null and the import throws before
  // anything is reset.
  auto* machine = dynamic_cast<TColecoVision*>(context.SwitchMachine("TColecoVision"));
  if (!machine) throw EEmulatorError(Translate("SCOLErrorNotColecoVision"));
  machine->Reset();
  // InsertCartridge first refills the socket with FFh, so a shorter image keeps no bytes of the
  // previous cartridge.
  machine->InsertCartridge(image);
  machine->Processor()->SetSP(0xF000);
  machine->Processor()->IFF1 = true;
}
