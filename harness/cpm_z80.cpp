/*
 * Implements the Z80 CP/M machine. It traps through the memory read callback rather than through
 * ports: an opcode fetch at 0005h answers BDOS and one at 0000h ends the run. Run executes slices
 * until that happens or the tact limit is reached. RunCpmZ80 wraps one run in a fresh machine for
 * the registry.
 */
#include "harness/cpm_z80.h"

#include <algorithm>
#include <cstring>

#include "chips/memory/memory.h"
#include "cpu/z80/zilog80.h"
#include "framework/errors.h"

namespace {
constexpr uint16_t BdosEntry = 0x0005;
constexpr uint16_t ProgramStart = 0x0100;
constexpr uint8_t OpcodeHalt = 0x76;
constexpr uint8_t OpcodeRet = 0xC9;
}  // namespace

TCpmZ80::TCpmZ80() {
  SetFrequency(4000000);
  Memory = CreateDevice<TMemory>("Memory");
  Memory->SetSize(0x10000);
  Processor = CreateDevice<TZilog80>("Processor");
  // The callbacks are plain static functions that receive this back as their object.
  Processor->OnReadMemory = {this, ReadMemory};
  Processor->OnWriteMemory = {this, WriteMemory};
  // Ram caches the array pointer, taken after SetSize has sized it.
  Ram = Memory->Data();
  AfterConstruction();
}

void TCpmZ80::Reset() {
  TMachine::Reset();
  Console.clear();
  Finished = false;
  FinishTacts = 0;
  // 0000h: warm boot, which ends the run; 0005h: BDOS, answered by the read
  // callback and left by a RET; the word at 0006h is the top of the program
  // area, which test programs take as their stack.
  Ram[0x0000] = OpcodeHalt;
  Ram[BdosEntry] = OpcodeRet;
  Ram[0x0006] = 0x00;
  // The word at 0006h reads FE00h, the same value Load puts into SP.
  Ram[0x0007] = 0xFE;
}

void TCpmZ80::Load(const std::vector<uint8_t>& program) {
  if (program.size() > 0x10000u - ProgramStart) throw EEmulatorError("TCpmZ80: program does not fit in 64 KiB");
  if (!program.empty()) std::memcpy(Ram + ProgramStart, program.data(), program.size());
  Processor->PC = ProgramStart;
  Processor->SP = 0xFE00;
}

uint8_t TCpmZ80::ReadMemory(void* object, uint16_t address) {
  auto* self = static_cast<TCpmZ80*>(object);
  // Only opcode fetches trap. Data reads of 0000h–0005h return the bytes unchanged.
  if (address <= BdosEntry && self->Processor->OpcodeFetch) {
    TZilog80& cpu = *self->Processor;
    if (address == BdosEntry) {
      // E is the low byte of DE.
      CpmBdosCall(cpu.C, static_cast<uint8_t>(cpu.DE), cpu.DE, self->Ram, self->Console);
    } else if (address == 0 && !self->Finished) {
      self->Finished = true;
      self->FinishTacts = static_cast<uint64_t>(cpu.TotalTacts());
    }
  }
  return self->Ram[address];
}

void TCpmZ80::WriteMemory(void* object, uint16_t address, uint8_t value) {
  static_cast<TCpmZ80*>(object)->Ram[address] = value;
}

bool TCpmZ80::Run(uint64_t max_tacts) {
  while (!Finished && static_cast<uint64_t>(Processor->TotalTacts()) < max_tacts) {
    uint64_t left = max_tacts - static_cast<uint64_t>(Processor->TotalTacts());
    // Capping the slice at the tacts left makes the run stop at the limit rather than a slice past
    // it.
    int32_t slice = static_cast<int32_t>(std::min<uint64_t>(left, SliceTacts));
    Processor->RollOverTacts(SliceTacts);
    Processor->Execute(Processor->LocalTacts + slice);
  }
  return Finished;
}

TCpmResult RunCpmZ80(const std::vector<uint8_t>& program, uint64_t max_tacts) {
  TCpmZ80 machine;
  machine.Load(program);
  TCpmResult result;
  result.Finished = machine.Run(max_tacts);
  result.Console = machine.Console;
  // A finished run reports the count at the fetch of 0000h, and an unfinished one the processor's
  // total.
  result.Tacts = result.Finished ? machine.FinishTacts : static_cast<uint64_t>(machine.Processor->TotalTacts());
  return result;
}

static TCpmRegistration CpmZ80Registration({"z80", RunCpmZ80});
