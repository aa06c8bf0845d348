/*
 * Loads BK program files and snapshots into the machine of the document, and writes MEM snapshots.
 * Each importer first reads the whole stream through ReadFile and checks its size and header, then
 * finds its machine and copies memory and registers in directly. BIN files need a BK of either
 * model; MEM and MSF need the BK-0010 proper. BMS switches the document to the model its size
 * names. Every refusal throws through BKFormatError, and most of them happen before the machine is
 * touched.
 */
#include "machines/bk/bk_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "chips/memory/memory.h"
#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/stream.h"
#include "machines/bk/bk0011m.h"

// Each importer and the exporter is registered at static initialization with its rank and class
// name; the BKRead BIN importer also names the plain BIN importer.
static TImporterRegistration<TEmulatorBMSImporter> BMSImporterRegistration(RankBMS, "TEmulatorBMSImporter");
static TImporterRegistration<TEmulatorBINImporter> BINImporterRegistration(RankBIN, "TEmulatorBINImporter");
static TImporterRegistration<TEmulatorBINBKReadImporter> BINBKReadImporterRegistration(RankBINBKRead,
                                                                                       "TEmulatorBINBKReadImporter",
                                                                                       "TEmulatorBINImporter");
static TImporterRegistration<TEmulatorMEMImporter> MEMImporterRegistration(RankMEM, "TEmulatorMEMImporter");
static TImporterRegistration<TEmulatorMSFImporter> MSFImporterRegistration(RankMSF, "TEmulatorMSFImporter");
static TExporterRegistration<TEmulatorMEMExporter> MEMExporterRegistration(RankMEMExport, "TEmulatorMEMExporter");

namespace {

// The message is the translated identifier, with the details in parentheses only when there are
// any, for example "… (12 bytes)".
[[noreturn]] void BKFormatError(const std::string& identifier, const std::string& details = {}) {
  throw EEmulatorError(Translate(identifier) + (details.empty() ? "" : " (" + details + ")"));
}

// Little-endian: the bytes 0x34, 0x12 give 0x1234; Long puts the low word first, so 00 00 01 00
// gives 0x10000, the MSF header value.
uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
uint32_t Long(const uint8_t* bytes) { return Word(bytes) | uint32_t{Word(bytes + 2)} << 16; }

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Seeks to 0 first, so a stream that Accept has already read from is still read whole.
std::vector<uint8_t> ReadFile(TStream& stream) {
  stream.Seek(0);
  return stream.ReadAll();
}

// Throws instead of returning null; the detail is the class name of the current machine, or
// "none".
TBK0010& RequireBK0010(TDocumentContext& context) {
  TBK0010* machine = CurrentBK0010(context);
  if (!machine) BKFormatError("SBKErrorNotBK0010", context.Machine() ? context.Machine()->ClassName() : "none");
  return *machine;
}

}  // namespace

// The dynamic_cast also accepts classes derived from TBK0010, so a BK-0011M passes here;
// CurrentBK0010 compares the exact class name to reject it.
TBK0010* CurrentBK(TDocumentContext& context) { return dynamic_cast<TBK0010*>(context.Machine()); }

TBK0010* CurrentBK0010(TDocumentContext& context) {
  TBK0010* machine = CurrentBK(context);
  return machine && std::strcmp(machine->ClassName(), "TBK0010") == 0 ? machine : nullptr;
}

// The header is the two words alone (4 bytes) or the words plus the 16-byte name (20 bytes); it is
// checked before any machine is looked up.
void TEmulatorBINImporter::ImportFrom(TStream& stream, TDocumentContext& context, bool has_name_header) {
  const std::vector<uint8_t> file = ReadFile(stream);
  const size_t header = has_name_header ? 20 : 4;
  if (file.size() < header) BKFormatError("SBKErrorFileTooShort", std::to_string(file.size()) + " bytes");
  TBK0010* machine = CurrentBK(context);
  if (!machine) BKFormatError("SBKErrorNotBK0010", context.Machine() ? context.Machine()->ClassName() : "none");
  const uint16_t address = Word(file.data());
  if (address & 0100000) return;  // not RAM: nothing is loaded
  // A length beyond the file loads what the file holds; RAM ends at 0100000.
  int32_t length = std::min<int32_t>(Word(file.data() + 2), static_cast<int32_t>(file.size() - header));
  // For example, a length word of 200 in a 100-byte file gives min(200, 96) = 96, and at address
  // 077700 the room left is 0100 = 64 bytes, so 64 bytes load.
  length = std::min<int32_t>(length, 0100000 - address);
  uint8_t* memory = machine->Memory()->Data();
  // The address and the clamped length go to the words at 0264 and 0266, low byte first, before
  // the data is copied.
  memory[0264] = static_cast<uint8_t>(address);
  memory[0265] = static_cast<uint8_t>(address >> 8);
  memory[0266] = static_cast<uint8_t>(length);
  memory[0267] = static_cast<uint8_t>(length >> 8);
  std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(header), length, memory + address);
}

// The file size alone picks the model: 32816 bytes for a BK-0010, 131146 for a BK-0011M; any other
// size is refused.
void TEmulatorBMSImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  const std::vector<uint8_t> file = ReadFile(stream);
  const bool eleven = file.size() == static_cast<size_t>(BK0011MSize);
  if (!eleven && file.size() != static_cast<size_t>(BK0010Size))
    BKFormatError("SBKErrorBMSSize", std::to_string(file.size()) + " bytes");
  const uint8_t* extra = file.data() + 48;
  // The three page numbers at file offsets 50 to 52 must be 0 to 7; they are checked before the
  // machine is switched, so a bad file leaves the document as it was.
  if (eleven)
    for (int i : {2, 3, 4})
      if (extra[i] > 7) BKFormatError("SBKErrorBMSPage", std::to_string(extra[i]));
  auto* machine = dynamic_cast<TBK0010*>(context.SwitchMachineExact(eleven ? "TBK0011M" : "TBK0010"));
  if (!machine) BKFormatError("SBKErrorNotBK0010", eleven ? "TBK0011M" : "TBK0010");
  // The reset comes first, so the registers, timer and memory loaded below are not overwritten by
  // it.
  machine->Reset();
  TK1801VM1& cpu = *machine->Processor();
  // R0 to R7 are eight words from offset 20; the PSW is byte 36, the screen offset byte 38, the
  // timer control byte 13, and the timer setup and count the words at 14 and 16.
  for (int r = 0; r < 8; ++r) cpu.R[r] = Word(file.data() + 20 + 2 * r);
  cpu.SetPSW(file[36]);
  machine->ScreenOffset = file[38];
  machine->WriteTimerControl(file[13]);
  machine->TimerSetup = Word(file.data() + 14);
  machine->TimerCount = Word(file.data() + 16);
  // Cleared so that the processor runs from the loaded PC instead of staying in a wait.
  cpu.WaitInterrupt = false;
  uint8_t* memory = machine->Memory()->Data();
  if (auto* bk11 = dynamic_cast<TBK0011M*>(machine); bk11 && eleven) {
    bk11->FrameTimer = extra[0] != 0;
    // A page number becomes a byte offset into memory: page 3 gives 49152.
    bk11->Bank1 = extra[2] * 16384;
    bk11->Bank2 = extra[3] * 16384;
    bk11->ScreenBank = extra[4] * 16384;
    bk11->PaletteIndex = extra[17] & 15;
    // Offset 74 plus 131072 bytes ends exactly at 131146, the file size; UpdatePages must follow
    // the bank fields so the mapping uses them.
    std::copy_n(file.begin() + 74, 131072, memory);
    bk11->UpdatePages();
  } else {
    // Offset 48 plus 32768 bytes ends at 32816, the BK-0010 file size.
    std::copy_n(file.begin() + 48, 32768, memory);
  }
}

// 65576 bytes are the four magic bytes, 65536 bytes of memory and a 36-byte trailer.
bool TEmulatorMEMImporter::Accept(TStream& stream) {
  if (stream.Size() != Size) return false;
  char magic[4] = {};
  stream.Seek(0);
  return stream.Read(magic, 4) == 4 && std::memcmp(magic, "BKMM", 4) == 0;
}

// The memory array goes in directly; the registers from the trailer and
// the I/O page of the array are set directly too: no bus error, no tape or
// speaker effect.
void TEmulatorMEMImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  const std::vector<uint8_t> file = ReadFile(stream);
  if (file.size() != static_cast<size_t>(Size) || std::memcmp(file.data(), "BKMM", 4) != 0)
    BKFormatError("SBKErrorMEMFormat", std::to_string(file.size()) + " bytes");
  TBK0010& machine = RequireBK0010(context);
  std::copy_n(file.begin() + 4, 65536, machine.Memory()->Data());
  const uint8_t* trailer = file.data() + TrailerOffset;
  TK1801VM1& cpu = *machine.Processor();
  for (int r = 0; r < 8; ++r) cpu.R[r] = Word(trailer + 2 * r);
  // The I/O page is taken from the array just copied, so it must follow the copy.
  machine.LoadIOPage(machine.Memory()->Data() + TBK0010::IOPage);
  // The words at trailer offsets 16 and 18 are ORed, and only bits 0300 are kept; the key code
  // keeps seven bits.
  machine.KeyboardRegister = static_cast<uint8_t>((Word(trailer + 16) | Word(trailer + 18)) & 0300);
  machine.KeyCode = static_cast<uint8_t>(Word(trailer + 20) & 0177);
  machine.TimerCount = Word(trailer + 26);
  machine.SetTimerControl(static_cast<uint8_t>(Word(trailer + 28)));
  machine.ColorMode = (Word(trailer + 30) & 4) != 0;
  // Trailer bytes 32 to 35 are the N, Z, V and C flags; for example N and C set give PSW 9.
  cpu.SetPSW(static_cast<uint16_t>((trailer[32] ? 8 : 0) | (trailer[33] ? 4 : 0) | (trailer[34] ? 2 : 0) |
                                   (trailer[35] ? 1 : 0)));
  // Called so the screen is redrawn from the new memory.
  machine.PictureChanged();
}

void TEmulatorMEMExporter::ExportTo(TStream& stream, TDocumentContext& context) {
  TBK0010& machine = RequireBK0010(context);
  // The output is built in the same layout the importer reads: magic, memory, then a 36-byte
  // trailer.
  std::vector<uint8_t> out = {'B', 'K', 'M', 'M'};
  const uint8_t* memory = machine.Memory()->Data();
  out.insert(out.end(), memory, memory + 65536);
  // Overwrites the I/O page of the copied memory (at offset 4 in the file) with what StoreIOPage
  // supplies.
  machine.StoreIOPage(out.data() + 4 + TBK0010::IOPage);
  const TK1801VM1& cpu = *machine.Processor();
  for (int r = 0; r < 8; ++r) PutWord(out, cpu.R[r]);
  const std::array<uint16_t, 6> registers = machine.PeekRegisters();
  // The first peeked register is written twice, filling both words that the importer ORs at
  // trailer offsets 16 and 18; the other five follow at offsets 20 to 29.
  PutWord(out, registers[0]);
  PutWord(out, registers[0]);
  for (size_t i = 1; i < registers.size(); ++i) PutWord(out, registers[i]);
  PutWord(out, machine.ColorMode ? 4 : 0);
  for (bool flag : {cpu.N, cpu.Z, cpu.V, cpu.C}) out.push_back(flag ? 1 : 0);
  stream.Write(out.data(), out.size());
}

bool TEmulatorMSFImporter::Accept(TStream& stream) {
  uint8_t header[4] = {};
  stream.Seek(0);
  // At least 12 bytes, and the first long equals 0x10000.
  return stream.Size() >= 12 && stream.Read(header, 4) == 4 && Long(header) == 0x10000;
}

void TEmulatorMSFImporter::ImportFrom(TStream& stream, TDocumentContext& context) {
  const std::vector<uint8_t> file = ReadFile(stream);
  if (file.size() < 12 || Long(file.data()) != 0x10000) BKFormatError("SBKErrorMSFFormat");
  struct TRecord {
    uint32_t Type;
    size_t Data, Length;
  };
  std::vector<TRecord> records;
  // Each record is a type long and a length long that counts its own 8 header bytes, so a length
  // of 8 is an empty record and 7 is an error.
  for (size_t at = 12; at < file.size();) {
    if (file.size() - at < 8) BKFormatError("SBKErrorMSFRecord", "offset " + std::to_string(at));
    const uint32_t type = Long(file.data() + at);
    const uint32_t length = Long(file.data() + at + 4);
    // The bound is written as a subtraction from the file size, so a huge length cannot overflow
    // at + length.
    if (length < 8 || length > file.size() - at) BKFormatError("SBKErrorMSFRecord", "offset " + std::to_string(at));
    records.push_back({type, at + 8, length - 8});
    at += length;
  }
  // The machine is required only after every record is parsed, so a malformed file changes
  // nothing.
  TBK0010& machine = RequireBK0010(context);
  TK1801VM1& cpu = *machine.Processor();
  uint8_t* memory = machine.Memory()->Data();
  // Records apply in file order, so a later record overrides an earlier one; types other than 0
  // and 1, and type 1 records under 18 bytes, are skipped.
  for (const TRecord& record : records) {
    if (record.Type == 0) {
      const size_t count = std::min<size_t>(record.Length, 65536);
      std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(record.Data), count, memory);
      // The I/O page is loaded only when the record covers the full 64 KiB; a shorter memory
      // record loads none of it.
      if (count == 65536) machine.LoadIOPage(memory + TBK0010::IOPage);
    } else if (record.Type == 1 && record.Length >= 18) {
      const uint8_t* words = file.data() + record.Data;
      for (int r = 0; r < 8; ++r) cpu.R[r] = Word(words + 2 * r);
      cpu.SetPSW(Word(words + 16));
    }
  }
  machine.PictureChanged();
}
