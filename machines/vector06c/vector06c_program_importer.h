#pragma once
// Vector-06C program files: the bytes of a program, loaded into RAM and
// started with the ROM switched out. A VEC file (.vec, .rom, .com) goes to
// 0100h and starts there; a VE0 file (.ve0, .r0m) fills memory from 0000h
// and starts at 0000h. Both apply only to the Vector-06C.
#include <cstdint>

#include "framework/file_formats.h"

class TVector06C;

// The steps both formats share: check the size, then load and start.
class TVector06CProgramImporter : public TEmulatorImporter {
 public:
  using TEmulatorImporter::TEmulatorImporter;
  static bool CanImport(TDocumentContext& context);
  static TVector06C* CurrentVector(TDocumentContext& context);
  // Loads a whole stream of at most max_size bytes at the address; a longer
  // one is refused with an error and the machine is left as it was.
  static void ImportFrom(TStream& stream, TDocumentContext& context, int64_t max_size, uint16_t address);
};

class TEmulatorVECImporter : public TVector06CProgramImporter {
 public:
  static constexpr int64_t MaxSize = 0x10000 - 0x100;  // 65 280
  static constexpr uint16_t Address = 0x0100;

  using TVector06CProgramImporter::TVector06CProgramImporter;
  static TFileFilter GetFilter() { return {"SVECImporterFilter", "(*.vec,*.rom,*.com)|*.vec;*.rom;*.com"}; }
  static bool Accept(TStream& stream) { return stream.Size() <= MaxSize; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, MaxSize, Address); }
};

class TEmulatorVE0Importer : public TVector06CProgramImporter {
 public:
  static constexpr int64_t MaxSize = 0x10000;
  static constexpr uint16_t Address = 0x0000;

  using TVector06CProgramImporter::TVector06CProgramImporter;
  static TFileFilter GetFilter() { return {"SVE0ImporterFilter", "(*.ve0,*.r0m)|*.ve0;*.r0m"}; }
  static bool Accept(TStream& stream) { return stream.Size() <= MaxSize; }
  void Import(TDocumentContext& context) override { ImportFrom(Stream(), context, MaxSize, Address); }
};
