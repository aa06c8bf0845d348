#pragma once
// PRG program files: a two-byte load address, then the bytes. Opening one
// does what LOAD "name",8,1 does: the bytes go to that address, and a BASIC
// program at the start of the program text gets its end pointers so that RUN
// works. "Load and run" types RUN (or SYS and the address) for the user.
#include <cstdint>
#include <string>

#include "framework/file_formats.h"

class TCommodore64;

class TEmulatorC64PRGImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SC64PRGImporterFilter", "(*.prg)|*.prg"}; }
  // The address and at least one byte.
  static bool Accept(TStream& stream) { return stream.Size() >= 3; }
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, FileName()); }

  // Checks the whole file first; a refused file leaves the machine as it was.
  static void ImportFrom(TStream& stream, TDocumentContext& context, const std::string& file_name = {});
  // Puts the program into memory (no questions asked), as ImportFrom does
  // after the confirmation; run types the command that starts it.
  static void Load(TCommodore64& machine, uint16_t address, const uint8_t* bytes, int32_t count, bool run);
};
