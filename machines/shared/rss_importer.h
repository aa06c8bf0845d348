#pragma once
// The RKSS snapshot importer and exporter (".rss").
#include <string>

#include "framework/file_formats.h"

class TEmulatorRSSImporter : public TEmulatorImporter {
 public:
  // Larger files are not snapshots of a 64 KB machine.
  static constexpr int64_t MaxFileSize = 4 * 1024 * 1024;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SRSSImporterFilter", "(*.rss)|*.rss"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  // The class of the model the header names; empty when none is registered.
  static std::string MachineClassOf(TStream& stream);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  // Reads and checks the whole file before the machine is switched or changed.
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};

class TEmulatorRSSExporter : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SRSSExporterFilter", "(*.rss)|*.rss"}; }
  static bool CanExport(TDocumentContext& context);
  void Export(TDocumentContext& context) override {
    ExportTo(Stream(), context);
    Commit();
  }

  static void ExportTo(TStream& stream, TDocumentContext& context);
};
