#pragma once
// SP snapshots: a 38-byte header with the signature "SP", the registers and
// the position of the memory image that follows.
#include "framework/file_formats.h"

struct TZXSnapshot;

class TImporterSP : public TEmulatorImporter {
 public:
  static constexpr int64_t HeaderSize = 38;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SFileFilterZXSP", "(*.sp)|*.sp"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  // The model the header names.
  static std::string MachineClassOf(TStream& stream);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  static TZXSnapshot Read(TStream& stream);
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};
