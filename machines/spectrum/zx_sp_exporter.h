#pragma once
// Writes SP snapshots of 4000h-FFFFh as the processor sees that memory.
#include "framework/file_formats.h"

class TExporterSP : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SFileFilterZXSP", "(*.sp)|*.sp"}; }
  static bool CanExport(TDocumentContext& context);
  void Export(TDocumentContext& context) override {
    ExportTo(Stream(), context);
    Commit();
  }
  static void ExportTo(TStream& stream, TDocumentContext& context);
};
