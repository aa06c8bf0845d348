#pragma once
// Program files and snapshots of the BK machines: BIN (with or without a
// 16-byte name header), BMS snapshots of both models, MEM snapshots (read
// and written) and MSF files of the BK-0010.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/file_formats.h"

class TBK0010;

// The BK of the document, or null.
TBK0010* CurrentBK(TDocumentContext& context);
// The BK-0010 proper (not a BK-0011M), or null.
TBK0010* CurrentBK0010(TDocumentContext& context);

class TEmulatorBINImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SBINImporterFilter", "(*.bin,*.gms,*.ovl)|*.bin;*.gms;*.ovl"}; }
  static bool Accept(TStream& stream) { return stream.Size() > 3; }
  static bool CanImport(TDocumentContext& context) { return CurrentBK(context) != nullptr; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, false); }
  // Address and length words, the name when has_name_header, the data: it
  // goes into RAM (an address at or above 0100000 loads nothing), and the
  // words at 0264 and 0266 get the address and the length loaded.
  static void ImportFrom(TStream& stream, TDocumentContext& context, bool has_name_header);
};

// BIN files with the 16-byte name header the tape read keeps.
class TEmulatorBINBKReadImporter : public TEmulatorBINImporter {
 public:
  using TEmulatorBINImporter::TEmulatorBINImporter;
  static TFileFilter GetFilter() { return {"SBINBKReadImporterFilter", "(*.bin,*.gms,*.ovl)|*.bin;*.gms;*.ovl"}; }
  static bool Accept(TStream& stream) { return stream.Size() > 3; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, true); }
};

class TEmulatorBMSImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t BK0010Size = 32816, BK0011MSize = 131146;
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SBMSImporterFilter", "(*.bms)|*.bms"}; }
  static bool Accept(TStream& stream) { return stream.Size() == BK0010Size || stream.Size() == BK0011MSize; }
  static bool CanImport(TDocumentContext& context) { return CurrentBK(context) != nullptr; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }
  // Checks the whole file before the machine is switched or touched.
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};

class TEmulatorMEMImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t Size = 65576;
  static constexpr int32_t TrailerOffset = 4 + 65536;
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SMEMImporterFilter", "(*.mem)|*.mem"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context) { return CurrentBK0010(context) != nullptr; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};

class TEmulatorMEMExporter : public TEmulatorExporter {
 public:
  using TEmulatorExporter::TEmulatorExporter;
  static TFileFilter GetFilter() { return {"SMEMImporterFilter", "(*.mem)|*.mem"}; }
  static bool CanExport(TDocumentContext& context) { return CurrentBK0010(context) != nullptr; }
  void Export(TDocumentContext& context) override {
    ExportTo(Stream(), context);
    Commit();
  }
  static void ExportTo(TStream& stream, TDocumentContext& context);
};

class TEmulatorMSFImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SMSFImporterFilter", "(*.msf)|*.msf"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context) { return CurrentBK0010(context) != nullptr; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }
  // Every record is checked before anything is loaded: one shorter than
  // its 8 header bytes or running past the file is an error.
  static void ImportFrom(TStream& stream, TDocumentContext& context);
};
