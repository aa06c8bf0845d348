#pragma once
// Motorola 6800: an instruction-at-a-time interpreter of the 197 opcodes.
// It owns no memory; every bus access goes through hooks the machine
// installs. The machine requests the interrupt between slices; SWI asks the
// machine's hook first, so a firmware call can be served by the emulator.
#include <array>
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/processor_device.h"

class TMotorola6800 : public TProcessorDevice {
 public:
  using TReadCallback = TCallback<uint8_t(uint16_t address)>;
  using TWriteCallback = TCallback<void(uint16_t address, uint8_t value)>;
  // Asked before SWI runs; clearing `proceed` suppresses the SWI's own work.
  using TSwiCallback = TCallback<void(TMotorola6800& processor, bool& proceed)>;
  using TTactTable = std::array<int32_t, 256>;

  // Tacts per opcode, added after the instruction; undefined opcodes are one
  // byte long and cost 2. A machine may install its own copy.
  static const TTactTable DefaultTactTable;
  // Tacts of the interrupt entry, as the chip spends them stacking.
  static constexpr int32_t InterruptTacts = 12;

  static constexpr uint16_t IrqVector = 0xFFF8, SwiVector = 0xFFFA, NmiVector = 0xFFFC, ResetVector = 0xFFFE;

  TMotorola6800(TMachine* machine, std::string name);

  // Runs whole instructions while LocalTacts is below the target. Waiting
  // after WAI without a request, the slice is consumed at once.
  void Execute(int32_t target) override;
  // Runs exactly one instruction (or the interrupt entry); returns its tacts.
  int32_t Step();

  // The interrupt line: taken before the next fetch once I is clear.
  void RequestIRQ() { IRQRequest = true; }

  // The condition-code byte: 0xC0 + H·32 + I·16 + N·8 + Z·4 + V·2 + C.
  uint8_t CC() const {
    return static_cast<uint8_t>(0xC0 | H << 5 | I << 4 | N << 3 | Z << 2 | V << 1 | static_cast<uint8_t>(C));
  }
  void SetCC(uint8_t cc) {
    H = cc & 0x20;
    I = cc & 0x10;
    N = cc & 0x08;
    Z = cc & 0x04;
    V = cc & 0x02;
    C = cc & 0x01;
  }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  TReadCallback OnReadMemory;
  TWriteCallback OnWriteMemory;
  TSwiCallback OnSwi;
  // Plain memory by 4 KiB page, read and written without a call; a null
  // page goes through the hooks. Machines fill them where nothing else
  // happens on an access.
  std::array<const uint8_t*, 16> ReadPages{};
  std::array<uint8_t*, 16> WritePages{};

  bool C = false, V = false, Z = false, N = false, I = false, H = false;
  uint8_t A = 0, B = 0;
  uint16_t X = 0, SP = 0, PC = 0;
  uint16_t EAR = 0;  // effective address of the current instruction
  bool AfterWAI = false;
  bool IRQRequest = false;
  TTactTable TactTable;

 private:
  uint8_t Read(uint16_t address) {
    const uint8_t* page = ReadPages[address >> 12];
    return page ? page[address & 0xFFF] : OnReadMemory(address);
  }
  void Write(uint16_t address, uint8_t value) {
    if (uint8_t* page = WritePages[address >> 12])
      page[address & 0xFFF] = value;
    else
      OnWriteMemory(address, value);
  }
  uint16_t ReadWord(uint16_t address) {
    const uint8_t high = Read(address);
    return static_cast<uint16_t>(high << 8 | Read(static_cast<uint16_t>(address + 1)));
  }
  void WriteWord(uint16_t address, uint16_t value) {
    Write(address, static_cast<uint8_t>(value >> 8));
    Write(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value));
  }
  void Push(uint8_t value) {
    Write(SP, value);
    --SP;
  }
  uint8_t Pull() {
    ++SP;
    return Read(SP);
  }
  // PC low, PC high, X low, X high, A, B, CC: what RTI takes back.
  void PushRegisters();
  void EnterInterrupt();

  // Defined in motorola6800_ops.cpp, where Execute and Step inline them.
  inline void ExecuteInstruction();
  inline uint8_t Fetch();
  inline uint16_t FetchWord();
  inline uint16_t Direct();
  inline uint16_t Indexed();
  inline uint16_t Extended();
  inline void SetNZ(uint8_t v);
  inline void SetNZ16(uint16_t v);
  inline uint8_t Add(uint8_t a, uint8_t m, bool carry);
  inline uint8_t Subtract(uint8_t a, uint8_t m, bool borrow);
  inline uint8_t Logic(uint8_t r);
  inline uint8_t Negate(uint8_t m);
  inline uint8_t Complement(uint8_t m);
  inline uint8_t ShiftRight(uint8_t m);
  inline uint8_t RotateRight(uint8_t m);
  inline uint8_t ShiftRightArithmetic(uint8_t m);
  inline uint8_t ShiftLeft(uint8_t m);
  inline uint8_t RotateLeft(uint8_t m);
  inline uint8_t Decrement(uint8_t m);
  inline uint8_t Increment(uint8_t m);
  inline uint8_t Test(uint8_t m);
  inline uint8_t Clear(uint8_t m);
  inline void CompareX(uint16_t m);
  inline void Branch(bool taken);
  inline void DecimalAdjust();
  inline void Swi();
};
