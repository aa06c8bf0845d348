/*
 * Implements the bare 6502 machine. The constructor binds the processor's code reads, data reads
 * and data writes to one flat 64 KiB array. Run single-steps the processor from its current PC
 * until one of three stop conditions holds. The saved state holds the array after the machine's
 * own state. Two free helpers turn text into an address and a stop reason into text.
 */
#include "harness/bare_6502.h"

#include <cstring>

#include "cpu/mos6502/mos6502.h"
#include "framework/errors.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "framework/text_util.h"

TBare6502::TBare6502() {
  SetFrequency(1000000);
  Processor = CreateDevice<TMOS6502>("Processor");
  Processor->OnReadCode.Bind<&TBare6502::Read>(this);
  Processor->OnReadData.Bind<&TBare6502::Read>(this);
  Processor->OnWriteData.Bind<&TBare6502::Write>(this);
}

void TBare6502::Load(const std::vector<uint8_t>& image, uint16_t address) {
  // Memory.size() - address is 10000h minus the address, so it cannot wrap. From F000h it leaves
  // 4096 bytes, and a 4097-byte image is refused.
  if (image.size() > Memory.size() - address)
    throw EEmulatorError("The program of " + std::to_string(image.size()) + " bytes does not fit in 64 KiB from " +
                         IntToHex(address, 4) + "h");
  // An empty image skips the copy, so data() is never used for it.
  if (!image.empty()) std::memcpy(Memory.data() + address, image.data(), image.size());
}

TBare6502::TResult TBare6502::Run(std::optional<uint16_t> until, uint64_t max_tacts) {
  // Whole frames move into GlobalTacts so LocalTacts never nears overflow.
  constexpr int32_t Frame = 1 << 30;
  TMOS6502& cpu = *Processor;
  for (;;) {
    uint16_t pc = cpu.PC;
    // The stop address is checked before the tact limit and before any step. A PC already equal to
    // it returns Until with no instruction run.
    if (until && pc == *until) return {TStop::Until, pc, static_cast<uint64_t>(cpu.TotalTacts())};
    if (static_cast<uint64_t>(cpu.TotalTacts()) >= max_tacts) return {TStop::TactLimit, pc, static_cast<uint64_t>(cpu.TotalTacts())};
    cpu.Step();
    // Any instruction that leaves PC where it was counts, whether a JMP to itself or a taken
    // branch with offset FEh.
    if (cpu.PC == pc) return {TStop::SelfJump, pc, static_cast<uint64_t>(cpu.TotalTacts())};
    // Moving one frame out of LocalTacts leaves TotalTacts unchanged, so the limit check above
    // still sees the true count.
    if (cpu.LocalTacts >= Frame) cpu.RollOverTacts(Frame);
  }
}

void TBare6502::SaveState(TQrWriter& writer) {
  TMachine::SaveState(writer);
  writer.WriteBinary("Memory", Memory.data(), static_cast<int32_t>(Memory.size()));
}

void TBare6502::LoadState(TQrReader& reader) {
  TMachine::LoadState(reader);
  reader.ReadBinary("Memory", Memory.data(), static_cast<int32_t>(Memory.size()));
}

std::optional<uint16_t> ParseBareAddress(std::string_view text) {
  std::string_view digits = text;
  // Only one prefix or suffix is removed, tried in this order. "$0400h" keeps its "h" and is then
  // refused as a digit.
  if (!digits.empty() && digits.front() == '$') {
    digits.remove_prefix(1);
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  } else if (!digits.empty() && (digits.back() == 'h' || digits.back() == 'H')) {
    digits.remove_suffix(1);
  }
  // At most 8 hexadecimal digits fit the 32-bit value, so the loop cannot overflow before the
  // FFFFh check.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  // "10000" parses to 65536 and is refused here. "0FFFF" passes, since only the value is limited,
  // not the digit count.
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

const char* BareStopText(TBare6502::TStop reason) {
  switch (reason) {
    case TBare6502::TStop::SelfJump: return "jump to itself";
    case TBare6502::TStop::Until: return "stop address reached";
    case TBare6502::TStop::TactLimit: return "tact limit reached";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}
