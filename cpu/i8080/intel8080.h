#pragma once
// The Intel 8080: an instruction-at-a-time interpreter of the whole
// instruction set, the twelve undocumented opcodes included, timed from
// per-instance tact tables. It owns no memory and no ports: every bus access
// goes through hooks the machine installs. Interrupts are requested by the
// machine between slices (Interrupt, CallAddress).
#include <array>
#include <cstdint>
#include <string>

#include "cpu/i8080/intel8080_tacts.h"
#include "framework/callback.h"
#include "framework/processor_device.h"

class TIntel8080 : public TProcessorDevice {
 public:
  TIntel8080(TMachine* machine, std::string name);

  // Runs instructions while LocalTacts is below the (absolute) target; the
  // last one may overshoot. HLT waits to the target and returns.
  void Execute(int32_t target) override;
  // RST 7 when interrupts are enabled; INTE stays set.
  void Interrupt();
  // A CALL forced from outside, whatever INTE says (interrupt controllers).
  void CallAddress(uint16_t address);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  void SetTactTables(const TIntel8080Tacts& tables);

  // Register pairs and the packed flags. Reading F or the PSW packs the
  // flag bytes into F; writing them unpacks F into the flag bytes.
  uint8_t GetF();
  void SetF(uint8_t value);
  uint16_t GetPSW() { return static_cast<uint16_t>(A << 8 | GetF()); }
  void SetPSW(uint16_t value);
  uint16_t GetBC() const { return static_cast<uint16_t>(B << 8 | C); }
  uint16_t GetDE() const { return static_cast<uint16_t>(D << 8 | E); }
  uint16_t GetHL() const { return static_cast<uint16_t>(H << 8 | L); }
  void SetBC(uint16_t value) { B = static_cast<uint8_t>(value >> 8); C = static_cast<uint8_t>(value); }
  void SetDE(uint16_t value) { D = static_cast<uint8_t>(value >> 8); E = static_cast<uint8_t>(value); }
  void SetHL(uint16_t value) { H = static_cast<uint8_t>(value >> 8); L = static_cast<uint8_t>(value); }

  // Condition flags, one byte each holding 0 or 1.
  uint8_t CY = 0, Flag1 = 1, P = 0, AC = 0, Z = 0, S = 0;
  bool InterruptFlag = false;
  // Set only during a stack access, so memory hooks can route the stack elsewhere.
  bool StackFlag = false;
  uint16_t SP = 0, PC = 0;
  uint8_t A = 0, B = 0, C = 0, D = 0, E = 0, H = 0, L = 0;

  int32_t TactTable[256];
  int32_t ExtraTactTable[256];

  // Installed by the machine. Unassigned byte reads give 0 and writes are
  // dropped. The word and port callbacks start bound to the processor's own
  // defaults: a word access is two byte accesses (low byte first), port N is
  // memory address N * 257.
  TCallback<uint8_t(uint16_t address)> OnReadByte;
  TCallback<uint16_t(uint16_t address)> OnReadWord;
  TCallback<void(uint16_t address, uint8_t value)> OnWriteByte;
  TCallback<void(uint16_t address, uint16_t value)> OnWriteWord;
  TCallback<uint8_t(uint8_t port)> OnPortIn;
  TCallback<void(uint8_t port, uint8_t value)> OnPortOut;
  TCallback<void()> OnEnableInterrupts;
  TCallback<void()> OnDisableInterrupts;

  // 1 for every byte with an even number of set bits.
  static const std::array<uint8_t, 256> ParityTable;

 private:
  uint8_t ReadByte(uint16_t address) { return OnReadByte(address); }
  void WriteByte(uint16_t address, uint8_t value) { OnWriteByte(address, value); }
  uint16_t ReadWord(uint16_t address) { return OnReadWord(address); }
  void WriteWord(uint16_t address, uint16_t value) { OnWriteWord(address, value); }
  // The defaults of the word and port callbacks.
  uint16_t ReadWordBytes(uint16_t address) {
    uint8_t low = ReadByte(address);
    return static_cast<uint16_t>(ReadByte(static_cast<uint16_t>(address + 1)) << 8 | low);
  }
  void WriteWordBytes(uint16_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
  }
  uint8_t ReadPortMemory(uint8_t port) { return ReadByte(static_cast<uint16_t>(port * 257)); }
  void WritePortMemory(uint8_t port, uint8_t value) { WriteByte(static_cast<uint16_t>(port * 257), value); }
  uint8_t FetchByte() { return ReadByte(PC++); }
  uint16_t FetchWord() {
    uint16_t value = ReadWord(PC);
    PC = static_cast<uint16_t>(PC + 2);
    return value;
  }
  void Push(uint16_t value) {
    SP = static_cast<uint16_t>(SP - 2);
    StackFlag = true;
    WriteWord(SP, value);
    StackFlag = false;
  }
  // The return address goes first, so a push over the operand changes the target.
  void Call() {
    Push(static_cast<uint16_t>(PC + 2));
    PC = ReadWord(PC);
  }
  uint16_t Pop() {
    StackFlag = true;
    uint16_t value = ReadWord(SP);
    StackFlag = false;
    SP = static_cast<uint16_t>(SP + 2);
    return value;
  }

  // Arithmetic and logic on the flag bytes (intel8080_alu.h, used by the
  // instruction loop only).
  void SetSZP(uint8_t value) {
    S = value >> 7;
    Z = value == 0;
    P = ParityTable[value];
  }
  void Add(uint8_t value);
  void Adc(uint8_t value);
  void Sub(uint8_t value);
  void Sbb(uint8_t value);
  void Ana(uint8_t value);
  void Xra(uint8_t value);
  void Ora(uint8_t value);
  void Cmp(uint8_t value);
  uint8_t Inr(uint8_t value);
  uint8_t Dcr(uint8_t value);
  void Dad(uint16_t value);
  void Daa();
  void Halt(int32_t target);

  // The packed flag byte as last packed or loaded. Packing reads bits 3 and 5
  // as 0 and bit 1 as 1, as the chip does.
  uint8_t F = 0;
};
