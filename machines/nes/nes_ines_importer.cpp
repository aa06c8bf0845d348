/*
 * Recognises iNES files, reads them into a cartridge image and inserts that into the document's
 * current console. Accept only looks for the three-letter magic. Read loads the whole file and
 * checks its size, header, program size and length before building the image, all before
 * ImportFrom inserts anything. The whole-file checksum can override the header's mirroring for
 * files on the header's list.
 */
#include "machines/nes/nes_ines_importer.h"

#include <array>

#include "framework/errors.h"
#include "framework/stream.h"
#include "machines/nes/nes.h"
#include "machines/nes/nes_cartridge_image.h"

static TImporterRegistration<TEmulatorNESImporter> NESImporterRegistration(RankNES, "TEmulatorNESImporter");

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Eight reflected shift steps per entry, XORing the polynomial in whenever the bit shifted out
    // was 1; entry 0 stays 0.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

}  // namespace

uint32_t TEmulatorNESImporter::Checksum(const uint8_t* data, size_t size) {
  uint32_t crc = 0;
  // Byte at a time: the low byte of crc XOR data picks the table entry, and crc moves right eight
  // bits. With no final inversion, empty data gives 0.
  for (size_t i = 0; i < size; ++i) crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

bool TEmulatorNESImporter::Accept(TStream& stream) {
  try {
    char magic[3];
    stream.Seek(0);
    // Fewer than three bytes, or any exception the stream throws, counts as not accepted.
    return stream.Read(magic, 3) == 3 && magic[0] == 'N' && magic[1] == 'E' && magic[2] == 'S';
  } catch (const std::exception&) {
    return false;
  }
}

bool TEmulatorNESImporter::CanImport(TDocumentContext& context) { return CurrentNES(context) != nullptr; }

TNESCartridgeImage TEmulatorNESImporter::Read(TStream& stream) {
  // Checked on the stream size, so an oversized file is never read into memory.
  if (stream.Size() > MaxFileSize) NESFormatError("SNESErrorFileTooLarge", std::to_string(stream.Size()) + " bytes");
  stream.Seek(0);
  const std::vector<uint8_t> file = stream.ReadAll();
  const int64_t size = static_cast<int64_t>(file.size());
  if (size < HeaderSize || file[0] != 'N' || file[1] != 'E' || file[2] != 'S') NESFormatError("SNESErrorNotINES");
  const uint8_t* header = file.data();
  const uint8_t flags = header[6];
  // Byte 4 counts 16 KiB units and byte 5 8 KiB units: bytes 2 and 1 give 32768 and 8192.
  const int64_t prg_size = int64_t{header[4]} * 16384;
  const int64_t chr_size = int64_t{header[5]} * 8192;
  // No program: nothing to run, and the banks would be taken modulo 0.
  if (prg_size == 0) NESFormatError("SNESErrorNoPRG");
  const int64_t prg_start = HeaderSize + ((flags & 0x04) ? TrainerSize : 0);
  // With a trainer and the sizes above, the file needs at least 16 + 512 + 32768 + 8192 = 41488
  // bytes. Any bytes past that are ignored.
  if (prg_start + prg_size + chr_size > size)
    NESFormatError("SNESErrorFileTooShort", std::to_string(size) + " < " + std::to_string(prg_start + prg_size + chr_size));

  TNESCartridgeImage image;
  image.PRG.assign(file.begin() + prg_start, file.begin() + prg_start + prg_size);
  image.CHR.assign(file.begin() + prg_start + prg_size, file.begin() + prg_start + prg_size + chr_size);
  image.MirrorMode = (flags & 0x01) ? MirrorVertical : MirrorHorizontal;
  image.BatteryRAM = (flags & 0x02) != 0;
  // Order matters: flag bit 3 overrides bit 0, and a listed checksum then forces vertical, even
  // over four screens.
  if (flags & 0x08) image.MirrorMode = MirrorFourScreens;
  const uint32_t checksum = Checksum(file.data(), file.size());
  for (uint32_t known : VerticalMirroringChecksums)
    if (checksum == known) image.MirrorMode = MirrorVertical;
  // A non-zero byte 8 marks a header whose byte 7 holds no mapper bits.
  image.Mapper = header[8] ? flags >> 4 : (flags >> 4) | (header[7] & 0xF0);
  return image;
}

void TEmulatorNESImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  TNES* machine = CurrentNES(context);
  if (!machine) NESFormatError("SFormatUndefined");
  Read(stream).Insert(*machine);
}
