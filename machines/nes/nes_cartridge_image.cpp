/*
 * Finds the console in a document, raises translated format errors, and inserts an image. Insert
 * resets the console, empties and fills the slot, sets mirroring and mapper, and finally resets
 * the processor.
 */
#include "machines/nes/nes_cartridge_image.h"

#include "cpu/mos6502/mos6502.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/languages.h"
#include "machines/nes/nes.h"

TNES* CurrentNES(TDocumentContext& context) { return dynamic_cast<TNES*>(context.Machine()); }

// Any details are added in parentheses.
void NESFormatError(const std::string& identifier, const std::string& details) {
  std::string text = Translate(identifier);
  if (!details.empty()) text += " (" + details + ")";
  throw EEmulatorError(text);
}

void TNESCartridgeImage::Insert(TNES& machine) const {
  machine.Reset();
  TNES_Cartridge& cartridge = *machine.Cartridge();
  cartridge.Eject();
  cartridge.Insert(PRG, CHR, BatteryRAM);
  cartridge.SetMirroring(MirrorMode);
  cartridge.SelectMapper(Mapper);
  machine.Processor()->Reset();
}
