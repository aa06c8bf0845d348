#pragma once
// Monitor images and CPU/I80 programs of the Specialist MX. A ".mon" file is
// a raw image whose load address is characters 4 to 7 of its name, in
// hexadecimal. An ".i80" file is a raw program described by the ".cpu" text
// file of the same name: load address, start address and the name of a
// monitor image to load with it from the same folder.
#include <optional>
#include <string>

#include "framework/file_formats.h"

class TEmulatorMONImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SMONImporterFilter", "(*.mon)|*.mon"}; }
  // Only a file whose name holds an address.
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), FileName(), context); }

  static void ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context);
};

class TEmulatorCPUI80Importer : public TEmulatorImporter {
 public:
  // A description file of more than this is not one.
  static constexpr int64_t MaxDescriptionSize = 4096;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SCPUI80ImporterFilter", "(*.i80,*.cpu)|*.i80"}; }
  // Only when both the ".cpu" and the ".i80" file exist.
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), FileName(), context); }

  static void ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context);
};

// The load address a monitor image's name carries in characters 4 to 7
// (counting from 1) as a hexadecimal number; none when they are not one.
std::optional<uint16_t> MonitorNameAddress(const std::string& file_name);
