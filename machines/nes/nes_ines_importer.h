#pragma once
// iNES cartridge files: a 16-byte header ("NES", sizes of the program and
// pattern data, flags and the mapper number), an optional 512-byte trainer,
// then the program (PRG) and pattern (CHR) data.
#include <cstdint>

#include "framework/file_formats.h"

struct TNESCartridgeImage;

class TEmulatorNESImporter : public TEmulatorImporter {
 public:
  static constexpr int64_t HeaderSize = 16;
  static constexpr int64_t TrainerSize = 512;
  // Larger files are refused before they are read.
  static constexpr int64_t MaxFileSize = 16 * 1024 * 1024;
  // Files whose checksum says their header has the mirroring wrong.
  static constexpr uint32_t VerticalMirroringChecksums[2] = {0x4793FA8B, 0x5F05E26E};

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SNESImporterFilter", "(*.nes)|*.nes"}; }
  static bool Accept(TStream& stream);
  static bool CanImport(TDocumentContext& context);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  // Checks and reads the whole file; a refused file leaves the console alone.
  static TNESCartridgeImage Read(TStream& stream);
  static void ImportFrom(TStream& stream, TDocumentContext& context);
  // The reflected CRC-32 (polynomial EDB88320h) from 0, without the final
  // inversion, as the mirroring list was made.
  static uint32_t Checksum(const uint8_t* data, size_t size);
};
