/*
 * Loads RK tape images and PKI programs into the running 8080 machine. Each path checks the header
 * against the machine's memory and throws through RKFormatError before anything is written. It
 * then calls RKFinishStartUp, so the monitor's own start-up is over, and only after that copies
 * the bytes. RK images first show the loading window and may set PC to the first address. On
 * machines with a RAM disk, the file is instead a record copied into that page.
 */
#include "machines/shared/rk_importer.h"

#include <algorithm>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/machine.h"
#include "machines/shared/rk_format_machine.h"

static TImporterRegistration<TEmulatorRKImporter> RKImporterRegistration(RankRK, "TEmulatorRKImporter");
static TImporterRegistration<TEmulatorPKIImporter> PKIImporterRegistration(RankPKI, "TEmulatorPKIImporter");

namespace {

// Reads count bytes at the position; fewer when the file ends.
std::vector<uint8_t> ReadAt(TStream& stream, int64_t position, int64_t count) {
  std::vector<uint8_t> bytes;
  // A position past the end or a non-positive count gives an empty vector; the last resize keeps
  // only the bytes the stream actually delivered.
  if (position >= stream.Size() || count <= 0) return bytes;
  bytes.resize(static_cast<size_t>(std::min(count, stream.Size() - position)));
  stream.Seek(position);
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Bytes 12h 34h give 1234h here and 3412h in LittleEndian.
uint16_t BigEndian(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
uint16_t LittleEndian(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// Drops the first character of the address text; callers put their own "$" in front.
std::string Hex4(unsigned value) { return TSpecialOpenFile::Address(value).substr(1); }

}  // namespace

TRKFormatMachine* RKFormatMachineFor(TDocumentContext& context, uint32_t format) {
  TRKFormatMachine* machine = RKFormatMachine(context.Machine());
  // Null when the document's machine reads no RK-family format, and also when it lacks this
  // format's bit.
  return machine && (machine->RKFormats() & format) ? machine : nullptr;
}

void RKFormatError(const std::string& identifier, const std::string& details) {
  std::string text = Translate(identifier);
  if (!details.empty()) text += " (" + details + ")";
  throw EEmulatorError(text);
}

TFileFilter TEmulatorRKImporter::GetFilterFor(const TMachine* machine) {
  TFileFilter filter = GetFilter();
  auto* formats = dynamic_cast<const TRKFormatMachine*>(machine);
  // Machines without the RK format keep the generic mask.
  if (formats && (formats->RKFormats() & TRKFormatMachine::FormatRK)) filter.Mask = formats->RKFileMask();
  return filter;
}

bool TEmulatorRKImporter::CanImport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatRK) != nullptr;
}

void TEmulatorRKImporter::ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context) {
  TRKFormatMachine* machine = RKFormatMachineFor(context, TRKFormatMachine::FormatRK);
  if (!machine) RKFormatError("SFormatUndefined");
  // A RAM-disk machine takes every RK file as a record, so the address header below is never read.
  if (machine->RKRamDisk()) {
    ImportRecord(stream, *machine);
    return;
  }
  const std::vector<uint8_t> header = ReadAt(stream, 0, 4);
  if (header.size() < 4) RKFormatError("SRKErrorFileTooShort");
  const bool little = machine->RKLittleEndian();
  const uint16_t first = little ? LittleEndian(&header[0]) : BigEndian(&header[0]);
  uint16_t last = little ? LittleEndian(&header[2]) : BigEndian(&header[2]);
  TMemory& memory = machine->RKMemory();
  const int32_t size = memory.Size();
  // With 32 KB of memory, a first address of 9000h is refused, while a last address of FFFFh is
  // cut to 7FFFh so the copy cannot run past the end.
  if (first > size - 1) RKFormatError("SRKErrorBeyondMemory", "$" + Hex4(first));
  if (last > size - 1) last = static_cast<uint16_t>(size - 1);

  TSpecialOpenFile window;
  window.AddFileInfo(file_name);
  window.AddSeparator();
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(first));
  window.AddInfo("SSOFEndAddress", TSpecialOpenFile::Address(last));
  window.AddInfo("SSOFBlockSize", TSpecialOpenFile::Address(unsigned(last - first + 1)));
  window.AddInfo("SSOFStartAddress", TSpecialOpenFile::Address(first));
  auto [load, run] = window.Execute(context);
  // Declining the window leaves the machine untouched.
  if (!load) return;
  machine->RKFinishStartUp();
  // When the clamped last address lies below the first, nothing is copied.
  if (last >= first) {
    // A shorter file loads what it has.
    const std::vector<uint8_t> data = ReadAt(stream, 4, int64_t(last) - first + 1);
    std::copy(data.begin(), data.end(), memory.Data() + first);
  }
  if (run) machine->RKProcessor().PC = first;
}

// An Orion RAM-disk record: a 16-byte header holding the data length at
// bytes 10..11, then the data rounded up to 16 bytes; the page ends with an
// FFh after the last record.
void TEmulatorRKImporter::ImportRecord(TStream& stream, TRKFormatMachine& machine) {
  constexpr int64_t Preamble = 77, HeaderBytes = 16;
  const std::vector<uint8_t> bru = ReadAt(stream, 0, HeaderBytes);
  // Bytes 10 and 11 hold the length, so 12 bytes are enough here, although the header is 16.
  if (bru.size() < 12) RKFormatError("SRKErrorFileTooShort");
  int64_t start = 0;
  uint16_t length = LittleEndian(&bru[10]);
  // A zero length at offset 0 is taken as an .rko file, and the header is read again behind the
  // 77-byte preamble.
  if (length == 0) {
    const std::vector<uint8_t> rko = ReadAt(stream, Preamble, HeaderBytes);
    if (rko.size() < HeaderBytes) RKFormatError("SRKErrorFileTooShort");
    length = LittleEndian(&rko[10]);
    start = Preamble;
  }
  if (length == 0) RKFormatError("SRKErrorEmptyRecord");
  // The data is rounded up to 16 bytes and the header is added: a length of 100 gives (99 | 15) +
  // 17 = 128, that is 16 header bytes plus 112 data bytes.
  const int64_t record = ((int64_t(length) - 1) | 0x0F) + HeaderBytes + 1;
  TMemory& page = *machine.RKRamDisk();
  // The record and its end mark must fit the page, and the file must hold it.
  if (record + 1 > std::min<int64_t>(RamDiskPage, page.Size()))
    RKFormatError("SRKErrorRecordTooLong", std::to_string(record) + " bytes");
  // Checked against the stream's size so that ReadAt returns the whole record.
  if (start + record > stream.Size()) RKFormatError("SRKErrorFileTooShort");
  const std::vector<uint8_t> data = ReadAt(stream, start, record);
  machine.RKFinishStartUp();
  std::copy(data.begin(), data.end(), page.Data());
  // The FFh end mark goes right after the record, at offset 128 in the example above.
  page.SetByte(static_cast<int32_t>(record), 0xFF);
  machine.RKProcessor().PC = 0xF800;
}

bool TEmulatorPKIImporter::CanImport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatPKI) != nullptr;
}

void TEmulatorPKIImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  TRKFormatMachine* machine = RKFormatMachineFor(context, TRKFormatMachine::FormatPKI);
  if (!machine) RKFormatError("SFormatUndefined");
  const std::vector<uint8_t> header = ReadAt(stream, 0, 5);
  if (header.size() < 5) RKFormatError("SRKErrorFileTooShort");
  // The first byte is skipped, and the addresses are big-endian here whatever RKLittleEndian says.
  const uint16_t first = BigEndian(&header[1]), last = BigEndian(&header[3]);
  if (last < first) RKFormatError("SRKErrorEndBeforeStart", "$" + Hex4(first) + "-$" + Hex4(last));
  TMemory& memory = machine->RKMemory();
  // Since last is at least first and below the memory size, the copy stays inside memory; a short
  // file copies only what it holds.
  if (int64_t(last) >= memory.Size()) RKFormatError("SRKErrorBeyondMemory", "$" + Hex4(last));
  const std::vector<uint8_t> data = ReadAt(stream, 5, int64_t(last) - first + 1);
  machine->RKFinishStartUp();
  std::copy(data.begin(), data.end(), memory.Data() + first);
}
