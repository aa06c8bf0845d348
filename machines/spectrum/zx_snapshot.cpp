/*
 * Shared helpers for the Spectrum formats: finding the current Spectrum, raising translated format
 * errors, reading size-capped files and reaching memory through the current paging.
 * TZXSnapshot::Apply is where a parsed snapshot meets the machine. It switches model and checks
 * that every block fits before changing anything. Then it sets registers, ports, AY registers and
 * memory in that order. Last, it pops PC for formats that keep it on the stack.
 */
#include "machines/spectrum/zx_snapshot.h"

#include <algorithm>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/errors.h"
#include "framework/file_formats.h"
#include "framework/languages.h"
#include "framework/stream.h"
#include "machines/spectrum/zx_spectrum128.h"

TZXSpectrum48* CurrentSpectrum(TDocumentContext& context) { return dynamic_cast<TZXSpectrum48*>(context.Machine()); }

void ZXFormatError(const std::string& identifier, const std::string& details) {
  std::string text = Translate(identifier);
  if (!details.empty()) text += " (" + details + ")";
  throw EEmulatorError(text);
}

std::vector<uint8_t> ReadZXFile(TStream& stream, int64_t max_size) {
  // Throws before reading when the stream exceeds max_size; shorter files come back whole for the
  // caller's own length checks.
  if (stream.Size() > max_size) ZXFormatError("SZXErrorFileTooLarge", std::to_string(stream.Size()) + " bytes");
  stream.Seek(0);
  return stream.ReadAll();
}

const std::array<int32_t, 4>* ZXBanks(const TZXSpectrum48& machine) {
  auto* paged = dynamic_cast<const TZXSpectrum128*>(&machine);
  // Null for 48K-type machines, which the offset helpers treat as address equal to offset.
  return paged ? &paged->Banks : nullptr;
}

namespace {

// Block offset of a processor address; -1 when it lies outside the block.
int32_t ZXOffset(const TZXSpectrum48& machine, const std::array<int32_t, 4>* banks, uint16_t address) {
  // With paging, address C005h and banks[3] = 1C000h give 1C000h + 0005h = 1C005h.
  int64_t offset = banks ? int64_t((*banks)[address >> 14]) + (address & 0x3FFF) : int64_t(address);
  return offset >= 0 && offset < machine.Memory()->Size() ? static_cast<int32_t>(offset) : -1;
}

int32_t ZXOffset(const TZXSpectrum48& machine, uint16_t address) { return ZXOffset(machine, ZXBanks(machine), address); }

}  // namespace

uint8_t ZXPeek(const TZXSpectrum48& machine, uint16_t address) {
  int32_t offset = ZXOffset(machine, address);
  // Addresses that map outside the block read as FFh.
  return offset >= 0 ? machine.Memory()->GetByte(offset) : 0xFF;
}

void ZXReadMemory(const TZXSpectrum48& machine, uint16_t address, uint8_t* out, size_t count) {
  const std::array<int32_t, 4>* banks = ZXBanks(machine);
  const TMemory& memory = *machine.Memory();
  for (size_t k = 0; k < count; ++k) {
    // The cast keeps 16 bits, so reading past FFFFh wraps to 0000h.
    int32_t offset = ZXOffset(machine, banks, static_cast<uint16_t>(address + k));
    out[k] = offset >= 0 ? memory.GetByte(offset) : 0xFF;
  }
}

void ZXPokeRam(TZXSpectrum48& machine, uint16_t address, uint8_t value) {
  // Writes below 4000h are dropped even when paging maps RAM there.
  if (address < 0x4000) return;
  int32_t offset = ZXOffset(machine, address);
  if (offset >= 0) machine.Memory()->SetByte(offset, value);
}

TZXSpectrum48& TZXSnapshot::Apply(TDocumentContext& context) const {
  auto* machine = dynamic_cast<TZXSpectrum48*>(context.SwitchMachineExact(MachineClass));
  if (!machine) ZXFormatError("SZXErrorNotSpectrum", MachineClass);
  TMemory& memory = *machine->Memory();
  // Every block is checked before any register or byte changes, so a refused snapshot leaves
  // registers and memory as they were.
  for (const TBlock& block : Blocks)
    if (block.Offset < 0 || int64_t(block.Offset) + int64_t(block.Bytes.size()) > memory.Size())
      ZXFormatError("SZXErrorPageOutside", MachineClass);

  TZilog80& cpu = *machine->Processor();
  cpu.SetAF(AF);
  cpu.SetBC(BC);
  cpu.SetDE(DE);
  cpu.SetHL(HL);
  cpu.SetAF1(AF1);
  cpu.SetBC1(BC1);
  cpu.SetDE1(DE1);
  cpu.SetHL1(HL1);
  cpu.SetIX(IX);
  cpu.SetIY(IY);
  cpu.SetSP(SP);
  cpu.SetPC(PC);
  cpu.I = I;
  cpu.SetR(R);
  cpu.IFF1 = IFF1;
  cpu.IFF2 = IFF2;
  cpu.IM = IM;
  machine->BorderColor = Border & 7;

  if (auto* paged = dynamic_cast<TZXSpectrum128*>(machine); paged && HasPort7FFD) {
    // A running program may have locked the paging; the snapshot's ports are
    // set as on a fresh machine. 1FFDh goes first, as 7FFDh may lock it.
    paged->PagingEnable = true;
    paged->WritePort(0x1FFD, HasPort1FFD ? Port1FFD : 0);
    paged->WritePort(0x7FFD, Port7FFD);
  }
  // Each AY register is selected through FFFDh and written through BFFDh.
  if (HasAY)
    for (uint8_t r = 0; r < 16; ++r) {
      machine->WritePort(0xFFFD, r);
      machine->WritePort(0xBFFD, AYRegisters[r]);
    }
  // Runs after the loop, which leaves register 15 selected, so the snapshot's own selection wins.
  if (SelectAY) machine->WritePort(0xFFFD, AYSelected);

  for (const TBlock& block : Blocks) {
    // MinOffset keeps blocks off the ROM: with MinOffset 4000h, a block at 0 skips its first 4000h
    // bytes, while one at 4000h copies whole.
    int32_t skip = std::max(0, MinOffset - block.Offset);
    if (skip >= static_cast<int32_t>(block.Bytes.size())) continue;
    std::copy(block.Bytes.begin() + skip, block.Bytes.end(), memory.Data() + block.Offset + skip);
  }

  if (PopPC) {
    uint16_t sp = cpu.GetSP();
    // Memory is loaded first, so PC comes from the restored stack: SP = FF00h reads PC from FF00h
    // (low) and FF01h (high), clears both bytes and leaves SP at FF02h.
    cpu.SetPC(static_cast<uint16_t>(ZXPeek(*machine, sp) | ZXPeek(*machine, static_cast<uint16_t>(sp + 1)) << 8));
    ZXPokeRam(*machine, sp, 0);
    ZXPokeRam(*machine, static_cast<uint16_t>(sp + 1), 0);
    cpu.SetSP(static_cast<uint16_t>(sp + 2));
  }
  return *machine;
}
