#pragma once
// The Zilog Z80 processor. Every memory and port access goes through one of
// four callbacks that the owning machine installs; the
// flags are held as separate booleans so an instruction writes only the
// flags it changes, and F is assembled only when something asks for it.
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/processor_device.h"

class TZilog80 : public TProcessorDevice {
 public:
  using TReadCallback = TCallback<uint8_t(uint16_t address)>;
  using TWriteCallback = TCallback<void(uint16_t address, uint8_t value)>;

  TZilog80(TMachine* machine, std::string name);

  // Installed by the machine; unassigned reads yield 0, writes do nothing.
  TReadCallback OnReadMemory;
  TWriteCallback OnWriteMemory;
  TReadCallback OnReadPort;
  TWriteCallback OnWritePort;

  // Runs whole instructions while LocalTacts is below the target; LocalTacts
  // may end past it by the last instruction's duration.
  void Execute(int32_t target) override;
  // Maskable interrupt request, sampled once now.
  void Interrupt();
  // Returns IFF1 as it was before the interrupt.
  bool NonMaskableInterrupt();
  // The non-maskable interrupt line went active during an instruction (a
  // chip written by it raised it): taken as soon as that instruction ends.
  void RequestNonMaskableInterrupt() { NmiRequested = true; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Register pairs for importers and exporters.
  uint8_t GetF() const;
  void SetF(uint8_t f);
  uint16_t GetAF() const { return static_cast<uint16_t>(A << 8 | GetF()); }
  void SetAF(uint16_t value);
  uint16_t GetBC() const { return static_cast<uint16_t>(B << 8 | C); }
  void SetBC(uint16_t value) {
    B = static_cast<uint8_t>(value >> 8);
    C = static_cast<uint8_t>(value);
  }
  uint16_t GetDE() const { return DE; }
  void SetDE(uint16_t value) { DE = value; }
  uint16_t GetHL() const { return HL; }
  void SetHL(uint16_t value) { HL = value; }
  uint16_t GetIX() const { return IX; }
  void SetIX(uint16_t value) { IX = value; }
  uint16_t GetIY() const { return IY; }
  void SetIY(uint16_t value) { IY = value; }
  uint16_t GetSP() const { return SP; }
  void SetSP(uint16_t value) { SP = value; }
  uint16_t GetPC() const { return PC; }
  void SetPC(uint16_t value) { PC = value; }
  uint16_t GetAF1() const { return AF1; }
  void SetAF1(uint16_t value) { AF1 = value; }
  uint16_t GetBC1() const { return BC1; }
  void SetBC1(uint16_t value) { BC1 = value; }
  uint16_t GetDE1() const { return DE1; }
  void SetDE1(uint16_t value) { DE1 = value; }
  uint16_t GetHL1() const { return HL1; }
  void SetHL1(uint16_t value) { HL1 = value; }
  // The visible R: bit 7 as last loaded, bits 0-6 from the refresh counter.
  uint8_t GetR() const { return static_cast<uint8_t>((R & 0x80) | (RC & 0x7F)); }
  void SetR(uint8_t value) {
    R = value;
    RC = value;
  }

  // Durations in tacts; a machine may replace any entry. Conditional
  // instructions take the base entry, plus the extra entry when the
  // condition holds (jump, call or return taken, block instruction repeats).
  int32_t TactTable[256];        // unprefixed; [0x76] is one HALT step
  int32_t ExtraTactTable[256];   // unprefixed, added when taken
  int32_t TactTableCB[256];
  int32_t TactTableED[256];
  int32_t ExtraTactTableED[256];  // block instructions, added on repeat
  int32_t TactTableXY[256];       // DD/FD forms; 4 where the prefix stands alone
  int32_t TactTableXYCB[256];     // DD CB d op / FD CB d op
  int32_t InterruptTacts[3];      // accepting a maskable interrupt in IM 0, 1, 2
  int32_t NmiTacts;

  // Flags of F, held apart.
  bool FS = false, FZ = false, F5 = false, FH = false, F3 = false, FPV = false, FN = false, FC = false;
  uint8_t A = 0;
  uint16_t HL = 0;
  uint8_t B = 0, C = 0;
  uint16_t DE = 0;
  uint16_t AF1 = 0, HL1 = 0, BC1 = 0, DE1 = 0;
  uint16_t IX = 0, IY = 0;
  uint16_t ID = 0;  // IX or IY while a DD/FD instruction runs
  uint16_t SP = 0, PC = 0;
  uint8_t I = 0;
  uint8_t R = 0x80;  // only bit 7 counts
  uint32_t RC = 0;   // refresh counter, one step per opcode fetch
  bool IFF1 = false, IFF2 = false;
  uint8_t IM = 0;
  // True only while the first opcode byte of an instruction is read, so a
  // machine's read callback can tell M1 cycles from other reads.
  bool OpcodeFetch = false;
  bool NmiRequested = false;

 private:
  uint8_t ReadByte(uint16_t address) { return OnReadMemory(address); }
  void WriteByte(uint16_t address, uint8_t value) { OnWriteMemory(address, value); }
  uint8_t InPort(uint16_t port) { return OnReadPort(port); }
  void OutPort(uint16_t port, uint8_t value) { OnWritePort(port, value); }
  uint8_t FetchByte() { return ReadByte(PC++); }
  uint16_t FetchWord() {
    uint8_t low = ReadByte(PC++);
    return static_cast<uint16_t>(low | ReadByte(PC++) << 8);
  }
  uint16_t ReadWord(uint16_t address) {
    uint8_t low = ReadByte(address);
    return static_cast<uint16_t>(low | ReadByte(static_cast<uint16_t>(address + 1)) << 8);
  }
  void WriteWord(uint16_t address, uint16_t value) {
    WriteByte(address, static_cast<uint8_t>(value));
    WriteByte(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
  }
  void Push(uint16_t value) {
    SP -= 2;
    WriteWord(SP, value);
  }
  uint16_t Pop() {
    uint16_t value = ReadWord(SP);
    SP += 2;
    return value;
  }

  // Instruction groups; each returns the tacts it took.
  int32_t ExecuteCB();
  int32_t ExecuteED();
  int32_t ExecuteIndex();  // DD/FD: works on ID
  int32_t ExecuteIndexCB();

  // Arithmetic and flag helpers (zilog80_alu.h).
  void SetSZ53(uint8_t value);
  void Add8(uint8_t value, bool carry);
  void Sub8(uint8_t value, bool carry);
  void Compare(uint8_t value);
  void And8(uint8_t value);
  void Xor8(uint8_t value);
  void Or8(uint8_t value);
  void Alu(int operation, uint8_t value);
  uint8_t Inc8(uint8_t value);
  uint8_t Dec8(uint8_t value);
  uint16_t Add16(uint16_t a, uint16_t b);
  void Adc16(uint16_t value);
  void Sbc16(uint16_t value);
  uint8_t Rotate(int operation, uint8_t value);
  void Bit(int bit, uint8_t value);
  void Daa();
  uint8_t InFlags(uint8_t value);
  uint16_t GetPair(int index) const;  // BC, DE, HL, SP
  void SetPair(int index, uint16_t value);
  void ExchangeAF();
};
