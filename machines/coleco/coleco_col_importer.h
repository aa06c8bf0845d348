#pragma once
// Cartridge images (".col", ".rom"): the bytes of the cartridge ROM as they
// appear at 8000h, 32 KiB at most.
#include <cstdint>

#include "framework/file_formats.h"

class TEmulatorCOLImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t MaxSize = 32768;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SCOLImporterFilter", "(*.col,*.rom)|*.col;*.rom"}; }
  // Other machines read ".rom" files too, so a file is taken for a
  // cartridge only while a ColecoVision runs.
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  // Checks the size, then resets the console with the cartridge inserted;
  // a refused file leaves the machine as it was.
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};
