#pragma once
// RK tape images of the Radio-86RK family: a header of the first and last
// address (big-endian; little-endian on the Specialist) and the bytes to
// load, with the program-loading window; on the Orion-128 a RAM-disk record
// (".bru" at offset 0, ".rko" behind a 77-byte preamble) copied into its
// RAM-disk page. And PKI programs: one byte, then the RK header and data.
#include "framework/file_formats.h"

class TRKFormatMachine;

class TEmulatorRKImporter : public TEmulatorImporter {
 public:
  // The Orion-128's RAM-disk page: a record and its end mark must fit.
  static constexpr int64_t RamDiskPage = 61440;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SRKImporterFilter", "(*.rk,*.rkr)|*.rk;*.rkr"}; }
  // The mask of the running model's variants.
  static TFileFilter GetFilterFor(const TMachine* machine);
  static bool Accept(TStream& stream) { return stream.Size() > 4; }
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), FileName(), context); }

  // Checks the file against the machine before anything of it changes.
  static void ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context);

 private:
  static void ImportRecord(TStream& stream, TRKFormatMachine& machine);
};

class TEmulatorPKIImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SPKIImporterFilter", "(*.pki,*.gam)|*.pki;*.gam"}; }
  static bool Accept(TStream& stream) { return stream.Size() > 5; }
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  static void ImportFrom(TStream& stream, TDocumentContext& context);
};

// The 8080 machine of the document as the formats see it, when it reads the format.
TRKFormatMachine* RKFormatMachineFor(TDocumentContext& context, uint32_t format);
// Throws EEmulatorError with the translated message and details.
[[noreturn]] void RKFormatError(const std::string& identifier, const std::string& details = {});
