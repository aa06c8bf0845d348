/*
 * Loads PRG files into the Commodore 64 of the document. ImportFrom checks the size and the
 * address range before anything else, shows the load window, and only after the user confirms does
 * it let a freshly reset machine finish BASIC's start-up and call Load. Load copies the bytes and,
 * for a program at the start of BASIC's text, sets the variable and array pointers to its end. It
 * can also queue RUN or SYS for typing.
 */
#include "machines/c64/c64_prg_importer.h"

#include <string>
#include <vector>

#include "chips/memory/memory.h"
#include "cpu/mos6502/mos6510.h"
#include "framework/errors.h"
#include "framework/languages.h"
#include "framework/text_util.h"
#include "machines/c64/commodore64.h"

static TImporterRegistration<TEmulatorC64PRGImporter> C64PRGImporterRegistration(RankC64PRG,
                                                                                  "TEmulatorC64PRGImporter");

namespace {

// The details always follow in parentheses, unlike the BK formats.
[[noreturn]] void PRGError(const std::string& identifier, const std::string& details) {
  throw EEmulatorError(Translate(identifier) + " (" + details + ")");
}

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// True when any screen line is exactly "READY.".
bool ShowsReady(TCommodore64& machine) {
  for (const std::string& line : machine.ScreenText())
    if (line == "READY.") return true;
  return false;
}

// A machine fresh from reset would lose the program to BASIC's start-up
// (which clears the program text): within its first ten seconds it first
// runs to its READY. prompt.
void FinishStartUp(TCommodore64& machine) {
  constexpr int64_t StartUpTacts = int64_t{TCommodore64::Clock} * 10;
  // The limit is the processor's total tacts since start, so a machine past its first ten seconds
  // runs no extra frame even when no prompt shows.
  while (machine.Processor()->TotalTacts() < StartUpTacts && !ShowsReady(machine)) {
    machine.RunFrame(machine.FrameTacts());
    machine.EndFrame();
  }
}

}  // namespace

bool TEmulatorC64PRGImporter::CanImport(TDocumentContext& context) {
  return dynamic_cast<TCommodore64*>(context.Machine()) != nullptr;
}

void TEmulatorC64PRGImporter::Load(TCommodore64& machine, uint16_t address, const uint8_t* bytes, int32_t count,
                                   bool run) {
  uint8_t* ram = machine.Memory()->Data();
  // A program at the start of BASIC's text, as BASIC knew it before the load.
  const bool basic = address == Word(ram + TCommodore64::TextStart);
  std::copy(bytes, bytes + count, ram + address);
  // A load starting at 0 or 1 overwrites those bytes, so the banks are recomputed afterwards.
  if (address < 2) machine.UpdateBanks();
  // For example, $0801 plus $0100 bytes gives $0901; a program ending at $FFFF wraps this to 0.
  const uint16_t end = static_cast<uint16_t>(address + count);
  if (basic) {
    // The program ends where the variables begin; no variables, no arrays yet.
    for (uint16_t pointer : {TCommodore64::VariablesStart, TCommodore64::ArraysStart, TCommodore64::ArraysEnd}) {
      ram[pointer] = static_cast<uint8_t>(end);
      ram[pointer + 1] = static_cast<uint8_t>(end >> 8);
    }
  }
  // A machine-code program at 49152 gets "SYS49152" and a return typed.
  if (run) machine.QueueKeys(basic ? "RUN\r" : "SYS" + std::to_string(address) + "\r");
}

void TEmulatorC64PRGImporter::ImportFrom(TStream& stream, TDocumentContext& context, const std::string& file_name) {
  // The largest file that fits: the address and 64 KiB from address 0.
  constexpr int64_t MaxSize = 2 + 0x10000;
  // Checked before the stream is read, so an oversized file is never loaded into a buffer.
  if (stream.Size() > MaxSize) PRGError("SC64ErrorPRGPastMemoryEnd", std::to_string(stream.Size()) + " bytes");
  stream.Seek(0);
  const std::vector<uint8_t> file = stream.ReadAll();
  if (file.size() < 3) PRGError("SC64ErrorPRGTooShort", std::to_string(file.size()) + " bytes");
  const uint16_t address = Word(file.data());
  const int32_t count = static_cast<int32_t>(file.size() - 2);
  // For example, $C000 plus $4001 bytes ends past $FFFF and is refused; ending exactly at $FFFF is
  // allowed.
  if (address + count > 0x10000)
    PRGError("SC64ErrorPRGPastMemoryEnd", "$" + IntToHex(address, 4) + " + " + std::to_string(count) + " bytes");
  auto* machine = dynamic_cast<TCommodore64*>(context.Machine());
  if (!machine) PRGError("SC64ErrorNotCommodore64", context.Machine() ? context.Machine()->ClassName() : "none");

  TSpecialOpenFile window;
  if (!file_name.empty()) window.AddFileInfo(file_name);
  window.AddSeparator();
  window.AddInfo("SSOFBeginAddress", TSpecialOpenFile::Address(address));
  window.AddInfo("SSOFEndAddress", TSpecialOpenFile::Address(address + count - 1));
  window.AddInfo("SSOFBlockSize", TSpecialOpenFile::Address(static_cast<unsigned>(count)));
  window.AddInfo("SSOFStartAddress", TSpecialOpenFile::Address(address));
  const auto [load, run] = window.Execute(context);
  // A cancelled window returns before FinishStartUp, so the machine is left untouched.
  if (!load) return;
  FinishStartUp(*machine);
  Load(*machine, address, file.data() + 2, count, run);
}
