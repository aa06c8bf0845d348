#pragma once
// Tape files: T3 (the cassette bits themselves, most significant bit first,
// no header) and PCM WAVE (one sample per bit). They apply to every machine
// that owns a tape recorder.
#include <string>

#include "framework/file_formats.h"

class TTape;

// The tape of the current machine, or null.
TTape* MachineTape(TDocumentContext& context);

class TImporterT3 : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SFileFilterT3", "(*.t3)|*.t3"}; }
  static bool Accept(TStream&) { return true; }
  static bool CanImport(TDocumentContext& context) { return MachineTape(context) != nullptr; }
  void Import(TDocumentContext& context) override;
};

class TExporterT3 : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SFileFilterT3", "(*.t3)|*.t3"}; }
  static bool CanExport(TDocumentContext& context) { return MachineTape(context) != nullptr; }
  void Export(TDocumentContext& context) override;
};

class TImporterTapeWAV : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SFileFilterTapeWAV", "(*.wav)|*.wav"}; }
  static bool Accept(TStream&) { return true; }
  static bool CanImport(TDocumentContext& context) { return MachineTape(context) != nullptr; }
  void Import(TDocumentContext& context) override;
};

// Used by the recorder window only; not offered in the save dialog.
class TExporterTapeWAV : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SFileFilterTapeWAV", "(*.wav)|*.wav"}; }
  static bool CanExport(TDocumentContext& context) { return MachineTape(context) != nullptr; }
  void Export(TDocumentContext& context) override;
};
