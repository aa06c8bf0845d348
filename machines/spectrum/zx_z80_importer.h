#pragma once
// Z80 snapshots: version 1 (48K, optionally compressed) and versions 2 and 3
// (an extra header naming the hardware, then compressed 16 KB pages).
#include <cstdint>
#include <vector>

#include "framework/file_formats.h"

struct TZXSnapshot;

class TEmulatorZ80Importer : public TEmulatorImporter {
 public:
  static constexpr int64_t HeaderSize = 30;
  // The extra header bytes this importer understands; longer ones are skipped.
  static constexpr int MaxExtraHeader = 55;

  using TEmulatorImporter::TEmulatorImporter;
  static TFileFilter GetFilter() { return {"SZ80ImporterFilter", "(*.z80)|*.z80"}; }
  static bool Accept(TStream& stream) { return stream.Size() >= HeaderSize; }
  static bool CanImport(TDocumentContext& context);
  // The model the header names.
  static std::string MachineClassOf(TStream& stream);
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context); }

  static TZXSnapshot Read(TStream& stream);
  static void ImportFrom(TStream& stream, TDocumentContext& context);

  // ED ED n v stands for n copies of v, every other byte for itself. Items
  // start only before the last `tail` bytes of the data; output stops at
  // `limit` bytes.
  static std::vector<uint8_t> Expand(const uint8_t* data, size_t size, size_t limit, size_t tail = 0);
};
