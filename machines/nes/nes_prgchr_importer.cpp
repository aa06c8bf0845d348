/*
 * Imports a cartridge stored as two raw files into the current NES: a program file, and a pattern
 * file beside it with the same name. Accept takes only a file stream whose pattern file exists and
 * whose two files both fit the size limits. Import finds the pattern file again from the
 * document's file name. Read pads each file to whole banks, and the resulting image is inserted
 * into the machine.
 */
#include "machines/nes/nes_prgchr_importer.h"

#include <algorithm>
#include <filesystem>

#include "framework/errors.h"
#include "framework/stream.h"
#include "framework/folders.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_cartridge_image.h"

// Registers the importer with the framework at static initialisation, under RankPRGCHR and its
// class name.
static TImporterRegistration<TEmulatorPRGCHRImporter> PRGCHRImporterRegistration(RankPRGCHR,
                                                                                  "TEmulatorPRGCHRImporter");

namespace {

// At most max_size bytes of the stream, in whole banks of bank bytes
// (at least one); the bytes the file does not have stay 0.
std::vector<uint8_t> ReadBanks(TStream& stream, int64_t bank, int64_t max_size) {
  const int64_t size = std::min(stream.Size(), max_size);
  // Rounds down to whole banks but never below one. A 40000-byte program gives 2 banks of 32768
  // bytes, and its last 7232 bytes are dropped. A 100-byte program gives 1 bank: the 100 bytes
  // followed by 16284 zero bytes.
  const int64_t banks = std::max<int64_t>(size / bank, 1);
  std::vector<uint8_t> data(static_cast<size_t>(banks * bank), 0);
  stream.Seek(0);
  // Reads no more than the buffer holds and no more than the stream has.
  stream.Read(data.data(), static_cast<size_t>(std::min<int64_t>(size, banks * bank)));
  return data;
}

}  // namespace

std::string TEmulatorPRGCHRImporter::PatternFile(const std::string& program_file) {
  std::error_code error;
  // Tries the upper-case extension first. With the error_code overload, a missing or unreadable
  // path only makes the check fail.
  for (const char* extension : {".CHR", ".chr"}) {
    std::string name = ChangeFileExt(program_file, extension);
    if (std::filesystem::is_regular_file(name, error)) return name;
  }
  return {};
}

bool TEmulatorPRGCHRImporter::Accept(TStream& stream) {
  // Only a file on disk has a path next to which a pattern file can be looked for.
  auto* file = dynamic_cast<TFileStream*>(&stream);
  if (!file) return false;
  try {
    const std::string patterns = PatternFile(file->Path());
    if (patterns.empty() || stream.Size() > MaxPRGSize) return false;
    std::error_code error;
    const auto pattern_size = std::filesystem::file_size(patterns, error);
    // Also refuses a pattern file whose size cannot be read.
    return !error && pattern_size <= static_cast<uintmax_t>(MaxCHRSize);
  } catch (const std::exception&) {
    return false;
  }
}

bool TEmulatorPRGCHRImporter::CanImport(TDocumentContext& context) { return CurrentNES(context) != nullptr; }

TNESCartridgeImage TEmulatorPRGCHRImporter::Read(TStream& program, TStream& patterns) {
  if (program.Size() > MaxPRGSize) NESFormatError("SNESErrorFileTooLarge", std::to_string(program.Size()) + " bytes");
  if (patterns.Size() > MaxCHRSize) NESFormatError("SNESErrorFileTooLarge", std::to_string(patterns.Size()) + " bytes");
  TNESCartridgeImage image;
  image.PRG = ReadBanks(program, 16384, MaxPRGSize);
  image.CHR = ReadBanks(patterns, 8192, MaxCHRSize);
  image.Mapper = 0;
  image.MirrorMode = MirrorHorizontal;
  return image;
}

void TEmulatorPRGCHRImporter::Import(TDocumentContext& context) {
  TNES* machine = CurrentNES(context);
  if (!machine) NESFormatError("SFormatUndefined");
  const std::string pattern_name = PatternFile(FileName());
  if (pattern_name.empty()) NESFormatError("SNESErrorNoCHRFile", ChangeFileExt(FileName(), ".chr"));
  TFileStream patterns(pattern_name, TFileStream::TMode::Read);
  // The pattern stream exists only for the length of this call.
  Read(Stream(), patterns).Insert(*machine);
}
