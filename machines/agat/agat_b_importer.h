#pragma once
// Agat ".b" program files: a little-endian load address, a length word that
// is not used, then the bytes. They go into the physical RAM from that
// address (cut at the RAM's end) and the program starts there.
#include <cstdint>
#include <string>

#include "framework/file_formats.h"

class TAgat7;

class TImporterAgatB : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static constexpr int32_t HeaderBytes = 4;
  static TFileFilter GetFilter() { return {"SFileFilterAgatB", "(*.b)|*.b"}; }
  // Longer than the header; the machine must be an Agat.
  static bool Accept(TStream& stream) { return stream.Size() > HeaderBytes; }
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, FileName()); }

  // Shows the program-file window; a refused or cancelled file leaves the
  // machine as it was.
  static void ImportFrom(TStream& stream, TDocumentContext& context, const std::string& file_name = {});
  // The bytes into RAM at the address, as many as fit below the RAM's end;
  // run sets the program counter to the address. Returns the bytes copied.
  static int32_t Load(TAgat7& machine, int32_t address, const uint8_t* bytes, int32_t count, bool run);
};
