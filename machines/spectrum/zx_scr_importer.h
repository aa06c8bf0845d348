#pragma once
// SCR screen dumps: the 6912 bytes of pixels and attributes, loaded into the
// screen the machine shows.
#include "framework/file_formats.h"

class TImporterSCR : public TEmulatorImporter {
 public:
  static constexpr int64_t ScreenSize = 6912;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SFileFilterZXSCR", "(*.scr)|*.scr"}; }
  static bool Accept(TStream& stream) { return stream.Size() == ScreenSize; }
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }
  // At most the screen's bytes are read, whatever the file's length (a
  // format forced from the dialog skips the size test).
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};
