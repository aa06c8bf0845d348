#pragma once
// The program's own documents (".vx"): text or binary state streams.
#include "framework/file_formats.h"

class TEmulatorMainImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SMainImporterFilter", "(*.vx)|*.vx"}; }
  // A binary header first; else a text document: a first line "group …" or
  // a first line holding " = ", as the text exporter writes.
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext&) { return true; }
  void Import(TDocumentContext& context) override;
};

class TEmulatorMainBinaryExporter : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SMainBinaryExporterFilter", "(*.vx)|*.vx"}; }
  static bool CanExport(TDocumentContext&) { return true; }
  void Export(TDocumentContext& context) override;
};

class TEmulatorMainTextExporter : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SMainTextExporterFilter", "(*.vx)|*.vx"}; }
  static bool CanExport(TDocumentContext&) { return true; }
  void Export(TDocumentContext& context) override;
};
