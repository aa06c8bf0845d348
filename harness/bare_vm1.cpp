/*
 * Implements the bare K1801VM1. Word and byte accesses below RamEnd go to the array. The four
 * console registers are decoded by ReadRegister and WriteRegister, and any other address makes the
 * processor's RequestHalt be called. Transmit records each output byte, counts pass messages and
 * keeps the transmitter busy for TransmitTacts. Run executes one instruction at a time and calls
 * UpdateTransmitter afterwards so the ready interrupt is raised on time. The processor calls
 * OfferTransmitterInterrupt when its priority drops, so a held request is delivered then.
 */
#include "harness/bare_vm1.h"

#include <cstring>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"

TBareVM1::TBareVM1() {
  SetFrequency(3000000);  // the BK-0010's clock
  Processor = CreateDevice<TK1801VM1>("Processor");
  Processor->OnReadByte.Bind<&TBareVM1::ReadByte>(this);
  Processor->OnReadWord.Bind<&TBareVM1::ReadWord>(this);
  Processor->OnWriteByte.Bind<&TBareVM1::WriteByte>(this);
  Processor->OnWriteWord.Bind<&TBareVM1::WriteWord>(this);
  Processor->OnPriorityLowered.Bind<&TBareVM1::OfferTransmitterInterrupt>(this);
  Processor->OnResetInstruction.Bind<&TBareVM1::BusReset>(this);
  // Reset runs after the bindings, so the console flags and devices start from their reset state.
  Reset();
}

void TBareVM1::Reset() {
  TMachine::Reset();
  BusReset(0);
}

void TBareVM1::BusReset(uint16_t) {
  ReceiverInterruptEnabled = TransmitterInterruptEnabled = TransmitterRequest = false;
}

void TBareVM1::Load(const std::vector<uint8_t>& image, uint16_t address) {
  // The address is tested first so that size_t{RamEnd} - address cannot wrap. From 0157000 this
  // leaves 01000 bytes (512).
  if (address > RamEnd || image.size() > size_t{RamEnd} - address)
    throw EEmulatorError("The program of " + std::to_string(image.size()) + " bytes does not fit in the RAM below 0160000");
  if (!image.empty()) std::memcpy(Memory.data() + address, image.data(), image.size());
}

TBareVM1::TResult TBareVM1::Run(int max_passes, uint64_t max_tacts) {
  // Whole frames move into GlobalTacts so LocalTacts never nears overflow.
  constexpr int32_t Frame = 1 << 30;
  TK1801VM1& cpu = *Processor;
  auto result = [&cpu](TStop reason, uint16_t pc) { return TResult{reason, pc, static_cast<uint64_t>(cpu.TotalTacts())}; };
  // Clearing HaltFlag keeps a halt left over from an earlier run from stopping this one.
  cpu.HaltFlag = false;
  for (;;) {
    // A max_passes of 0 or less never stops the run here.
    if (max_passes > 0 && Passes >= max_passes) return result(TStop::Passes, cpu.GetPC());
    if (static_cast<uint64_t>(cpu.TotalTacts()) >= max_tacts) return result(TStop::TactLimit, cpu.GetPC());
    if (cpu.WaitInterrupt && !cpu.Pending) {
      // Only the transmitter finishing a byte can end a WAIT here.
      if (!TransmitterBusy || !TransmitterInterruptEnabled) return result(TStop::Waiting, cpu.GetPC());
      // Rather than stepping idle tacts, time jumps straight to the end of the byte. Subtracting
      // GlobalTacts turns the total-tact deadline into the processor's local count.
      cpu.Execute(static_cast<int32_t>(TransmitterReadyAt - cpu.GlobalTacts));
      UpdateTransmitter();
      continue;
    }
    // A target one tact past the current count makes Execute stop after its first step.
    cpu.Execute(cpu.LocalTacts + 1);  // one instruction, or one trap or interrupt entry
    if (TransmitterBusy) UpdateTransmitter();
    // HALT is one word long, so the PC after it is 2 higher. A HALT at 01000 leaves PC 01002 and
    // reports 01000.
    if (cpu.HaltFlag) return result(TStop::Halt, static_cast<uint16_t>(cpu.GetPC() - 2));
    if (cpu.LocalTacts >= Frame) cpu.RollOverTacts(Frame);
  }
}

bool TBareVM1::ReadRegister(uint16_t address, uint16_t& value) {
  switch (address) {
    // Bit 0100 is the interrupt enable and 0200 is ready. The receiver never sets ready.
    case ReceiverStatus: value = ReceiverInterruptEnabled ? 0100 : 0; return true;  // nothing ever arrives
    case ReceiverData: value = 0; return true;
    case TransmitterStatus:
      value = static_cast<uint16_t>((TransmitterReady() ? 0200 : 0) | (TransmitterInterruptEnabled ? 0100 : 0));
      return true;
    case TransmitterData: value = 0; return true;
    default: return false;
  }
}

bool TBareVM1::WriteRegister(uint16_t address, uint16_t value, bool high_byte_only) {
  // The range reaches TransmitterData + 1, so the odd byte of the last register is still claimed.
  if (address < ReceiverStatus || address > TransmitterData + 1) return false;
  // A byte write to an odd address is claimed but changes nothing.
  if (high_byte_only) return true;  // the high bytes hold nothing writable
  switch (address) {
    case ReceiverStatus: ReceiverInterruptEnabled = value & 0100; break;
    case TransmitterStatus: {
      bool enable = value & 0100;
      // Enabling the interrupt of a ready transmitter asks at once; disabling withdraws.
      TransmitterRequest = enable && (TransmitterRequest || (!TransmitterInterruptEnabled && TransmitterReady()));
      TransmitterInterruptEnabled = enable;
      // The request goes out now if the level allows; otherwise it waits.
      OfferTransmitterInterrupt();
      break;
    }
    case TransmitterData: Transmit(static_cast<uint8_t>(value)); break;
    default: break;  // the receiver's data register is read-only
  }
  return true;
}

uint16_t TBareVM1::ReadWord(uint16_t address) {
  if (address < RamEnd) return static_cast<uint16_t>(Memory[address] | Memory[address + 1] << 8);
  uint16_t value;
  if (ReadRegister(address, value)) return value;
  Processor->RequestHalt();
  return 0;
}

uint8_t TBareVM1::ReadByte(uint16_t address) {
  if (address < RamEnd) return Memory[address];
  uint16_t value;
  // An odd address reads the high byte of the register at the even address below it.
  if (ReadRegister(static_cast<uint16_t>(address & ~1u), value)) return static_cast<uint8_t>(address & 1 ? value >> 8 : value);
  Processor->RequestHalt();
  return 0;
}

void TBareVM1::WriteWord(uint16_t address, uint16_t value) {
  if (address < RamEnd) {
    Memory[address] = static_cast<uint8_t>(value);
    Memory[address + 1] = static_cast<uint8_t>(value >> 8);
    return;
  }
  if (!WriteRegister(address, value, false)) Processor->RequestHalt();
}

void TBareVM1::WriteByte(uint16_t address, uint8_t value) {
  if (address < RamEnd) {
    Memory[address] = value;
    return;
  }
  // The low address bit tells WriteRegister that only the high byte is being written.
  if (!WriteRegister(static_cast<uint16_t>(address & ~1u), value, address & 1)) Processor->RequestHalt();
}

void TBareVM1::Transmit(uint8_t value) {
  Console.push_back(static_cast<char>(value));
  if (Echo) std::fputc(value, Echo);
  // Each message is tested after every byte with ends_with, so a message counts once, at the byte
  // that completes it.
  for (std::string_view message : BareVM1PassMessages)
    if (std::string_view(Console).ends_with(message)) ++Passes;
  TransmitterBusy = true;
  // The deadline is in total tacts, which RollOverTacts does not change.
  TransmitterReadyAt = Processor->TotalTacts() + TransmitTacts;
}

bool TBareVM1::TransmitterReady() const { return Processor->TotalTacts() >= TransmitterReadyAt; }

void TBareVM1::UpdateTransmitter() {
  if (!TransmitterReady()) return;
  TransmitterBusy = false;
  if (TransmitterInterruptEnabled) {
    TransmitterRequest = true;
    OfferTransmitterInterrupt();
  }
}

void TBareVM1::OfferTransmitterInterrupt() {
  TK1801VM1& cpu = *Processor;
  // The request stays held while the level is 4 or more, or while another vectored interrupt is
  // pending. It is offered again on the next priority drop, ready transition or status write.
  if (TransmitterRequest && cpu.Level() < 4 && !(cpu.Pending & TK1801VM1::PendingVectored)) {
    TransmitterRequest = false;
    cpu.RequestVectored(TransmitterVector);
  }
}

void TBareVM1::SaveState(TQrWriter& writer) {
  TMachine::SaveState(writer);
  writer.WriteBinary("Memory", Memory.data(), static_cast<int32_t>(Memory.size()));
  writer.WriteBoolean("ReceiverInterrupt", ReceiverInterruptEnabled);
  writer.WriteBoolean("TransmitterInterrupt", TransmitterInterruptEnabled);
  writer.WriteBoolean("TransmitterRequest", TransmitterRequest);
  writer.WriteBoolean("TransmitterBusy", TransmitterBusy);
  writer.WriteInt64("TransmitterReadyAt", TransmitterReadyAt);
}

void TBareVM1::LoadState(TQrReader& reader) {
  TMachine::LoadState(reader);
  reader.ReadBinary("Memory", Memory.data(), static_cast<int32_t>(Memory.size()));
  // Each read falls back to the current value, so an absent key leaves that field unchanged.
  ReceiverInterruptEnabled = reader.ReadBoolean("ReceiverInterrupt", ReceiverInterruptEnabled);
  TransmitterInterruptEnabled = reader.ReadBoolean("TransmitterInterrupt", TransmitterInterruptEnabled);
  TransmitterRequest = reader.ReadBoolean("TransmitterRequest", TransmitterRequest);
  TransmitterBusy = reader.ReadBoolean("TransmitterBusy", TransmitterBusy);
  TransmitterReadyAt = reader.ReadInt64("TransmitterReadyAt", TransmitterReadyAt);
}

std::optional<uint16_t> ParseOctalAddress(std::string_view text) {
  // The leading 0 is required, and the 7-character limit admits "0177777". "0200" gives 128.
  if (text.empty() || text.front() != '0' || text.size() > 7) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '7') return std::nullopt;
    value = value * 8 + static_cast<uint32_t>(c - '0');
  }
  // "0277777" has only seven digits but equals 0137777h, so it is refused here.
  if (value > 0177777) return std::nullopt;
  return static_cast<uint16_t>(value);
}

const char* BareVM1StopText(TBareVM1::TStop reason) {
  switch (reason) {
    case TBareVM1::TStop::Halt: return "HALT";
    case TBareVM1::TStop::Passes: return "passes done";
    case TBareVM1::TStop::TactLimit: return "tact limit reached";
    case TBareVM1::TStop::Waiting: return "WAIT with nothing to end it";
  }
  return "";
}
