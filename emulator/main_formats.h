#pragma once
// The program's own documents (".vx"): text or binary state streams.
#include <memory>

#include "framework/file_formats.h"

class TEmulatorDocument;
class TQrTextReader;

class TEmulatorMainImporter : public TEmulatorImporter {
 public:
  // Far above the largest machine's document (a few MiB of memory as text);
  // a larger file is refused before anything is read.
  static constexpr int64_t MaxDocumentBytes = int64_t(64) << 20;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SMainImporterFilter", "(*.vx)|*.vx"}; }
  // A binary header first; else a text document: a first line "group …" or
  // a first line holding " = ", as the text exporter writes.
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext&) { return true; }
  void Import(TDocumentContext& context) override;

  // Parses a whole document. Refuses (EFileRefused, with the cause) a stream
  // above the size limit and one that ends early (a group left open, a text
  // line cut off, a record cut off).
  static std::unique_ptr<TQrTextReader> ReadDocument(TStream& stream);
  static void ImportFrom(TStream& stream, TEmulatorDocument& document);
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
