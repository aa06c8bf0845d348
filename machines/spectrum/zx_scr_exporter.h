/*
 * Declares the SCR exporter, whose filter matches the SCR importer's; Export writes through
 * ExportTo, then commits the stream.
 */
#pragma once
// Writes the 6912 bytes of the screen the machine shows.
#include "framework/file_formats.h"

class TExporterSCR : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SFileFilterZXSCR", "(*.scr)|*.scr"}; }
  static bool CanExport(TDocumentContext& context);
  void Export(TDocumentContext& context) override {
    ExportTo(Stream(), context);
    Commit();
  }
  static void ExportTo(TStream& stream, TDocumentContext& context);
};
