/*
 * Loads Specialist MX images into an RK-format machine. A .mon image goes to the address coded in
 * its file name; an .i80 program is placed by its .cpu description, along with an optional monitor
 * image. Both importers accept only file streams, because the address or the companion files come
 * from the path. Both find their machine through RKFormatMachineFor with their format flag. Each
 * runs RKFinishStartUp, then copies the bytes into RAM, then calls RKSelectRam and sets PC.
 */
#include "machines/shared/mon_importer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/i8080/intel8080.h"
#include "framework/folders.h"
#include "framework/text_util.h"
#include "machines/shared/rk_format_machine.h"
#include "machines/shared/rk_importer.h"

static TImporterRegistration<TEmulatorMONImporter> MONImporterRegistration(RankMON, "TEmulatorMONImporter");
static TImporterRegistration<TEmulatorCPUI80Importer> CPUI80ImporterRegistration(RankCPUI80,
                                                                                 "TEmulatorCPUI80Importer");

namespace {

// A hexadecimal number of 1 to 4 digits and nothing else.
std::optional<uint16_t> ParseHexWord(const std::string& text) {
  // Empty text and text over four characters are refused, so the value never exceeds FFFFh: "F800"
  // gives F800h, while "12345" gives none.
  if (text.empty() || text.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Lowercase digits also work, because toupper turns 'c' into 'C' before 'A' is subtracted.
    value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10));
  }
  return static_cast<uint16_t>(value);
}

// The file name without any folder, whichever separator it uses.
std::string BaseName(const std::string& name) {
  // A name with no separator is returned whole; a trailing separator gives an empty name.
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

const std::string* StreamPath(TStream& stream) {
  // Only file streams have a path. Any other stream yields null, which makes both Accept methods
  // refuse it.
  auto* file = dynamic_cast<TFileStream*>(&stream);
  return file ? &file->Path() : nullptr;
}

// Reads a file into RAM at the address, at most up to the end of the block.
void LoadImage(TStream& stream, TMemory& memory, uint16_t address) {
  // Room is counted from the address to the end of the memory block: with 10000h bytes and address
  // F800, at most 2048 bytes are copied. An address at or past the end copies nothing.
  const int64_t room = int64_t(memory.Size()) - address;
  if (room <= 0) return;
  std::vector<uint8_t> data(static_cast<size_t>(std::min(stream.Size(), room)));
  stream.Seek(0);
  // The buffer shrinks to the count Read returned, so a short read copies only the bytes actually
  // obtained.
  data.resize(stream.Read(data.data(), data.size()));
  std::copy(data.begin(), data.end(), memory.Data() + address);
}

}  // namespace

std::optional<uint16_t> MonitorNameAddress(const std::string& file_name) {
  const std::string name = BaseName(file_name);
  // The folder is stripped first, so digits in a folder name never count. "MONF800.ROM" yields
  // F800h from characters 4-7; "MONITOR.MON" yields none, because "ITOR" is not hexadecimal.
  if (name.size() < 7) return std::nullopt;
  return ParseHexWord(name.substr(3, 4));
}

bool TEmulatorMONImporter::Accept(TStream& stream) {
  const std::string* path = StreamPath(stream);
  return path && MonitorNameAddress(*path).has_value();
}

bool TEmulatorMONImporter::CanImport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatMON) != nullptr;
}

void TEmulatorMONImporter::ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context) {
  TRKFormatMachine* machine = RKFormatMachineFor(context, TRKFormatMachine::FormatMON);
  if (!machine) RKFormatError("SFormatUndefined");
  const std::optional<uint16_t> address = MonitorNameAddress(file_name);
  if (!address) RKFormatError("SMONErrorNoAddress", ExtractFileName(file_name));
  // The start-up runs before the copy. PC is then set to the load address, so a .mon image always
  // starts at its first byte.
  machine->RKFinishStartUp();
  LoadImage(stream, machine->RKMemory(), *address);
  machine->RKSelectRam();
  machine->RKProcessor().PC = *address;
}

bool TEmulatorCPUI80Importer::Accept(TStream& stream) {
  const std::string* path = StreamPath(stream);
  if (!path) return false;
  return !FindPathNoCase(ChangeFileExt(*path, ".CPU")).empty() && !FindPathNoCase(ChangeFileExt(*path, ".I80")).empty();
}

bool TEmulatorCPUI80Importer::CanImport(TDocumentContext& context) {
  return RKFormatMachineFor(context, TRKFormatMachine::FormatCPUI80) != nullptr;
}

void TEmulatorCPUI80Importer::ImportFrom(TStream& stream, const std::string& file_name, TDocumentContext& context) {
  TRKFormatMachine* machine = RKFormatMachineFor(context, TRKFormatMachine::FormatCPUI80);
  if (!machine) RKFormatError("SFormatUndefined");
  const std::string description = FindPathNoCase(ChangeFileExt(file_name, ".CPU"));
  if (description.empty()) RKFormatError("SCPUI80ErrorNoDescription", ExtractFileName(ChangeFileExt(file_name, ".CPU")));
  std::vector<std::string> lines;
  {
    TFileStream text(description, TFileStream::TMode::Read);
    // The size is checked before ReadAll, so an oversized file is refused without being read into
    // memory.
    if (text.Size() > MaxDescriptionSize) RKFormatError("SCPUI80ErrorBadDescription", ExtractFileName(description));
    std::vector<uint8_t> bytes = text.ReadAll();
    std::string all(bytes.begin(), bytes.end());
    for (std::string line : Split(all, '\n')) {
      // A CR left by CR LF line ends is dropped before the line is trimmed.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(Trim(line));
    }
  }
  // Padding to three lines turns missing lines into empty strings. A missing address then fails
  // ParseHexWord, and a missing monitor line means no monitor is loaded.
  lines.resize(std::max<size_t>(lines.size(), 3));
  const std::optional<uint16_t> load = ParseHexWord(lines[0]), start = ParseHexWord(lines[1]);
  if (!load) RKFormatError("SCPUI80ErrorBadAddress", lines[0]);
  if (!start) RKFormatError("SCPUI80ErrorBadAddress", lines[1]);

  // The monitor is looked for by its name alone, beside the opened file.
  const std::string monitor_name = BaseName(lines[2]);
  std::string monitor_path;
  std::optional<uint16_t> monitor_address;
  // An empty monitor line, or SPMX.ROM in any case, loads no monitor image. Any other name must
  // carry an address in its characters 4-7.
  if (!monitor_name.empty() && UpperCase(monitor_name) != "SPMX.ROM") {
    monitor_address = MonitorNameAddress(monitor_name);
    if (!monitor_address) RKFormatError("SMONErrorNoAddress", monitor_name);
    // FindPathNoCase returns empty when nothing matches. A monitor that is not found is then
    // skipped at load time without an error.
    monitor_path = FindPathNoCase(ExtractFileDir(file_name) + monitor_name);
  }

  const int64_t size = stream.Size();
  TSpecialOpenFile window;
  window.AddFileInfo(file_name);
  window.AddSeparator();
  window.AddInfo("SSOFMonitorName", lines[2]);
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(*load));
  // The end address is load + size - 1, so a 256-byte program at 0100h shows 01FFh.
  window.AddInfo("SSOFEndAddress", TSpecialOpenFile::Address(unsigned(*load + size - 1)));
  window.AddInfo("SSOFBlockSize", TSpecialOpenFile::Address(unsigned(size)));
  window.AddInfo("SSOFStartAddress", TSpecialOpenFile::Address(*start));
  // Execute returns whether to load and whether to run; declining the load returns before the
  // machine is touched.
  auto [load_it, run] = window.Execute(context);
  if (!load_it) return;
  machine->RKFinishStartUp();
  TMemory& memory = machine->RKMemory();
  if (!monitor_path.empty()) {
    TFileStream monitor(monitor_path, TFileStream::TMode::Read);
    // The monitor is copied before the program, so where the two overlap, the program's bytes win.
    LoadImage(monitor, memory, *monitor_address);
  }
  LoadImage(stream, memory, *load);
  machine->RKSelectRam();
  // Without run, PC keeps the value the start-up left.
  if (run) machine->RKProcessor().PC = *start;
}
