#pragma once
// A cartridge as two raw files: the program (".prg") and, beside it under
// the same name, the patterns (".chr"). Mapper 0, horizontal mirroring.
#include <cstdint>
#include <string>

#include "framework/file_formats.h"

struct TNESCartridgeImage;

class TEmulatorPRGCHRImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t MaxPRGSize = 524288;
  static constexpr int64_t MaxCHRSize = 32768;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SPRGCHRImporterFilter", "(*.prg,*.chr)|*.prg"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override;

  // The pattern file of a program file: same name, extension ".CHR" (or
  // ".chr"); empty when there is none.
  static std::string PatternFile(const std::string& program_file);
  // Sizes rounded down to whole 16 KiB (program) and 8 KiB (pattern) banks,
  // at least one bank each; a short file leaves the rest of its bank 0.
  static TNESCartridgeImage Read(TStream& program, TStream& patterns);
};
