#pragma once
// SNA snapshots: a 27-byte register header and the RAM; 49 179 bytes for the
// 48K (PC on the stack), longer files for the 128K with PC, the 7FFDh byte
// and the remaining RAM pages.
#include "framework/file_formats.h"

struct TZXSnapshot;

class TEmulatorSNAImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t Size48 = 49179;
  static constexpr int64_t HeaderSize = 27;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SSNAImporterFilter", "(*.sna)|*.sna"}; }
  static bool Accept(TStream& stream) { return stream.Size() >= Size48; }
  static bool CanImport(TDocumentContext& context);
  // The model the header names.
  static std::string MachineClassOf(TStream& stream);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  // Checks the whole file, then loads it; a refused file leaves the machine alone.
  static TZXSnapshot Read(TStream& stream);
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};
