/*
 * Loads an Agat program file into the running machine's physical RAM. ImportFrom reads at most the
 * header plus the RAM's size and takes the load address from the first two bytes. It shows the
 * addresses and block size in the program-file window, then hands the body to Load. Load cuts the
 * copy again at the RAM's end and sets the program counter when the window asked to run.
 */
#include "machines/agat/agat_b_importer.h"

#include <algorithm>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6502.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "machines/agat/agat7.h"

static TImporterRegistration<TImporterAgatB> AgatBImporterRegistration(RankAgatB, "TImporterAgatB");

bool TImporterAgatB::CanImport(TDocumentContext& context) {
  return dynamic_cast<TAgat7*>(context.Machine()) != nullptr;
}

int32_t TImporterAgatB::Load(TAgat7& machine, int32_t address, const uint8_t* bytes, int32_t count, bool run) {
  // fits is count cut to the room left above the address, and 0 for a negative count; with N bytes
  // left above the address, a longer block copies only N.
  const int32_t fits = std::clamp(TAgat7::RamBytes - address, 0, std::max(count, 0));
  std::copy(bytes, bytes + fits, machine.Memory()->Data() + address);
  // The program counter moves only when at least one byte was copied.
  if (run && fits > 0) machine.Processor()->PC = static_cast<uint16_t>(address);
  return fits;
}

void TImporterAgatB::ImportFrom(TStream& stream, TDocumentContext& context, const std::string& file_name) {
  // Nothing the RAM could not hold is read: the header and at most 128 KiB.
  const int64_t size = std::min<int64_t>(stream.Size(), HeaderBytes + TAgat7::RamBytes);
  // A file of only the header, or less, is refused, with its size in the message.
  if (size <= HeaderBytes) throw EEmulatorError(Translate("SAgatBTooShort") + " (" + std::to_string(size) + ")");
  std::vector<uint8_t> file(static_cast<size_t>(size));
  stream.Seek(0);
  stream.ReadBuffer(file.data(), file.size());
  auto* machine = dynamic_cast<TAgat7*>(context.Machine());
  if (!machine) throw EEmulatorError(Translate("SAgatBNotAgat"));
  // Little-endian: bytes 00h, 08h give 0800h; bytes 2-3 are skipped.
  const int32_t address = file[0] | file[1] << 8;
  // The block is what the file holds past the header, cut where the RAM ends.
  const int32_t count = std::min(static_cast<int32_t>(file.size()) - HeaderBytes, TAgat7::RamBytes - address);

  TSpecialOpenFile window;
  if (!file_name.empty()) window.AddFileInfo(file_name);
  window.AddSeparator();
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(static_cast<unsigned>(address)));
  window.AddInfo("SSOFEndAddress", TSpecialOpenFile::Address(static_cast<unsigned>(address + count - 1)));
  window.AddInfo("SSOFBlockSize", TSpecialOpenFile::Address(static_cast<unsigned>(count)));
  window.AddInfo("SSOFStartAddress", TSpecialOpenFile::Address(static_cast<unsigned>(address)));
  const auto [load, run] = window.Execute(context);
  // A cancelled window returns before any byte of RAM is touched.
  if (!load) return;
  Load(*machine, address, file.data() + HeaderBytes, count, run);
}
