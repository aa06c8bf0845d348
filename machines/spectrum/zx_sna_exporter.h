#pragma once
// Writes SNA snapshots: the 48K layout for the 48K-type models, the 128K
// layout for the paged ones.
#include "framework/file_formats.h"

class TEmulatorSNAExporter : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SSNAExporterFilter", "(*.sna)|*.sna"}; }
  static bool CanExport(TDocumentContext& context);
  void Export(TDocumentContext& context) override {
    ExportTo(Stream(), context);
    Commit();
  }
  // Leaves the machine untouched: the 48K layout's pushed PC goes into the
  // file only.
  static void ExportTo(TStream& stream, TDocumentContext& context);
};
