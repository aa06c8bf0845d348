/*
 * Implements the 8080 CP/M machine. Reset plants a boot stub at 0000h and a BDOS stub at FFFDh,
 * and both stubs reach PortOut through an OUT. PortOut tells each trap apart by port and by the PC
 * just after the OUT. Run executes long slices until a trap sets Finished or the tact limit is
 * reached.
 */
#include "harness/cpm_machine_8080.h"

#include <algorithm>
#include <cstring>

#include "cpu/i8080/intel8080.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "harness/cpm_harness.h"
#include "harness/cpm_memory.h"

namespace {
constexpr uint8_t BdosPort = 0xFF;
constexpr uint8_t BootPort = 0xFE;
// Long slices keep the loop overhead out of the exercisers' run time.
constexpr int32_t RunSliceTacts = 1 << 22;
}  // namespace

TCpmMachine8080::TCpmMachine8080() {
  SetFrequency(2000000);
  Processor = CreateDevice<TIntel8080>("Processor");
  Memory = CreateDevice<TCpmMemory>("Memory");
  Processor->OnReadByte.Bind<&TCpmMemory::ReadByte>(Memory);
  Processor->OnWriteByte.Bind<&TCpmMemory::WriteByte>(Memory);
  Processor->OnPortOut.Bind<&TCpmMachine8080::PortOut>(this);
  AfterConstruction();
}

void TCpmMachine8080::Reset() {
  TMachine::Reset();
  // 0000h: OUT BootPort; HLT.  0005h: JMP BdosEntry.  BdosEntry: OUT BdosPort; RET.
  // Programs take their stack top from the word at 0006h.
  const uint8_t boot[] = {0xD3, BootPort, 0x76, 0x00, 0x00, 0xC3, BdosEntry & 0xFF, BdosEntry >> 8};
  std::memcpy(Memory->Bytes, boot, sizeof boot);
  const uint8_t bdos[] = {0xD3, BdosPort, 0xC9};
  std::memcpy(Memory->Bytes + BdosEntry, bdos, sizeof bdos);
  Processor->PC = ProgramStart;
  // As under CP/M the program starts with 0000h on the stack, so RET ends it too.
  Processor->SP = static_cast<uint16_t>(BdosEntry - 2);
  Console.clear();
  Finished = false;
  FinishTacts = 0;
}

void TCpmMachine8080::Load(const std::vector<uint8_t>& program) {
  // The program may fill 0100h up to FFFCh, which is FEFDh bytes.
  if (program.size() > size_t(BdosEntry - ProgramStart))
    throw EEmulatorError("TCpmMachine8080: the program does not fit below the BDOS entry");
  Reset();
  std::copy(program.begin(), program.end(), Memory->Bytes + ProgramStart);
}

void TCpmMachine8080::Run(uint64_t max_tacts) {
  while (!Finished) {
    // Rolling over at the start of each slice keeps LocalTacts small. It does not change the total
    // tested next.
    Processor->RollOverTacts(RunSliceTacts);
    uint64_t total = static_cast<uint64_t>(Processor->TotalTacts());
    if (total >= max_tacts) break;
    int32_t target = RunSliceTacts;
    // Suppose the limit is 10,000,000, 9,000,000 tacts are done and LocalTacts is near 0. The
    // 1,000,000 left is less than the slice room, so the target stops at the limit.
    if (max_tacts - total < uint64_t(RunSliceTacts - Processor->LocalTacts))
      target = Processor->LocalTacts + static_cast<int32_t>(max_tacts - total);
    Processor->Execute(target);
  }
}

uint64_t TCpmMachine8080::Tacts() const {
  return Finished ? FinishTacts : static_cast<uint64_t>(Processor->TotalTacts());
}

void TCpmMachine8080::PortOut(uint8_t port, uint8_t value) {
  uint16_t after = Processor->PC;  // the address after the OUT
  // The PC check makes an OUT to the same port from the program itself count as an ordinary port,
  // not a trap. For the BDOS stub that PC is FFFFh.
  if (port == BdosPort && after == uint16_t(BdosEntry + 2)) {
    CpmBdosCall(Processor->C, Processor->E, Processor->GetDE(), Memory->Bytes, Console);
  } else if (port == BootPort && after == 0x0002) {
    Finished = true;
    // Subtracting the cost of the OUT gives the tact count when execution arrived at 0000h.
    FinishTacts = static_cast<uint64_t>(Processor->TotalTacts() - Processor->TactTable[0xD3]);
  } else {
    // Any other OUT stores its value at the address whose high and low bytes both equal the port:
    // port 10h writes 1010h.
    Memory->WriteByte(static_cast<uint16_t>(port * 257), value);
  }
}

void TCpmMachine8080::SaveState(TQrWriter& writer) {
  TMachine::SaveState(writer);
  writer.WriteString("Console", Console);
  writer.WriteBoolean("Finished", Finished);
  writer.WriteInt64("FinishTacts", static_cast<int64_t>(FinishTacts));
}

void TCpmMachine8080::LoadState(TQrReader& reader) {
  TMachine::LoadState(reader);
  Console = reader.ReadString("Console", Console);
  Finished = reader.ReadBoolean("Finished", Finished);
  FinishTacts = static_cast<uint64_t>(reader.ReadInt64("FinishTacts", static_cast<int64_t>(FinishTacts)));
}
