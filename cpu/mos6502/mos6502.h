#pragma once
// MOS 6502: an instruction-at-a-time interpreter of the documented opcodes.
// It owns no memory; every bus access goes through hooks the machine installs,
// and the machine raises NMI and IRQ between slices of execution.
#include <array>
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/processor_device.h"

class TMOS6502 : public TProcessorDevice {
 public:
  using TReadCallback = TCallback<uint8_t(uint16_t address)>;
  using TWriteCallback = TCallback<void(uint16_t address, uint8_t value)>;
  using TCycleTable = std::array<int32_t, 256>;

  // Base tacts per opcode; a machine may install its own copy.
  static const TCycleTable DefaultCycleTable;

  // Status bits of P.
  static constexpr uint8_t FlagC = 0x01, FlagZ = 0x02, FlagI = 0x04, FlagD = 0x08;
  static constexpr uint8_t FlagB = 0x10, Flag5 = 0x20, FlagV = 0x40, FlagN = 0x80;

  TMOS6502(TMachine* machine, std::string name);

  // Runs whole instructions while LocalTacts is below the target.
  void Execute(int32_t target) override;
  // The target is LocalTacts + tacts when relative; returns LocalTacts.
  int32_t Execute(int32_t tacts, bool relative);
  // Runs exactly one instruction (harnesses and debuggers); returns its tacts.
  int32_t Step();

  void NMI();
  // Ignored while I is set; the machine repeats the call while its source is active.
  void IRQ();

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // Installed by the machine; unassigned data reads give 0, writes do
  // nothing, and OnReadCode starts bound to OnReadData.
  TReadCallback OnReadCode;  // opcodes, operands, indirect pointers, stack pulls
  TReadCallback OnReadData;  // operand data, read-modify-write, jump targets, vectors
  TWriteCallback OnWriteData;

  uint8_t A = 0;
  uint8_t P = 0x22;
  uint8_t X = 0;
  uint8_t Y = 0;
  uint8_t S = 0xFF;
  uint16_t PC = 0;
  TCycleTable CycleTable;
  // ADC and SBC follow the D flag. Variants without the decimal adder clear
  // this: the two are then binary whatever D says (D itself still works).
  bool DecimalMode = true;
  // Charge the chip's extra tact for an indexed read whose address crosses a
  // page, and for a taken branch to another page. Off, the table's counts
  // stand alone (the machines whose tables already fold these costs in).
  bool PageCrossing = false;

  // Plain memory by 256-byte page, for machines whose memory map has it:
  // a page with a read pointer is read there instead of through the hooks
  // (code and data alike), a page with a write pointer written there. Such
  // reads have no side effects, so a loop that only waits on them for an
  // interrupt is run in one step to the end of the slice. Used only while
  // DirectPages is set; the other machines pay nothing for it.
  bool DirectPages = false;
  std::array<const uint8_t*, 256> ReadPages{};
  std::array<uint8_t*, 256> WritePages{};

 private:
  uint8_t ReadData(uint16_t address) { return OnReadData(address); }
  uint8_t ReadCode(uint16_t address) { return OnReadCode(address); }
  void WriteData(uint16_t address, uint8_t value) { OnWriteData(address, value); }
  void Push(uint8_t value) {
    WriteData(static_cast<uint16_t>(0x100 + S), value);
    --S;
  }
  uint8_t Pull() {
    ++S;
    return ReadCode(static_cast<uint16_t>(0x100 + S));
  }
  uint16_t ReadVector(uint16_t address) {
    uint8_t low = ReadData(address);
    return static_cast<uint16_t>(low | ReadData(static_cast<uint16_t>(address + 1)) << 8);
  }
  void Interrupt(uint16_t vector);

  // The instruction step is compiled once per combination of the options
  // above (bit 0 page crossing, bit 1 direct pages), so the loop a machine
  // runs carries no test for the options it does not use. Defined in
  // mos6502_ops.cpp, where Execute and Step inline them.
  static constexpr int ModeCrossing = 1, ModeDirect = 2;
  int Mode() const { return (PageCrossing ? ModeCrossing : 0) | (DirectPages ? ModeDirect : 0); }
  template <int M>
  void Run(int32_t target);
  template <int M>
  inline void ExecuteInstruction();
  template <int M>
  inline uint8_t Read(uint16_t address);
  template <int M>
  inline uint8_t Code(uint16_t address);
  template <int M>
  inline void Write(uint16_t address, uint8_t value);
  template <int M>
  inline void PushByte(uint8_t value);
  template <int M>
  inline uint8_t PullByte();
  template <int M>
  inline uint8_t Fetch();
  template <int M>
  inline uint16_t Absolute();
  template <int M>
  inline uint16_t AbsoluteIndexed(uint8_t index);
  template <int M>
  inline uint16_t AbsoluteIndexedRead(uint8_t index);
  template <int M>
  inline uint16_t ZeroPageIndexed(uint8_t index);
  template <int M>
  inline uint16_t ZeroPagePointer(uint8_t pointer);
  template <int M>
  inline uint16_t IndirectX();
  template <int M>
  inline uint16_t IndirectY();
  template <int M>
  inline uint16_t IndirectYRead();
  template <int M>
  inline void Branch(bool taken);
  // After a taken jump back to loop_start from the instruction at
  // jump_address: a loop that only reads plain memory repeats unchanged
  // until an interrupt, so its whole iterations up to the slice's end are
  // counted at once.
  void SkipWaitLoop(uint16_t loop_start, uint16_t jump_address);
  inline void SetNZ(uint8_t v);
  inline void Compare(uint8_t r, uint8_t m);
  inline uint8_t ShiftLeft(uint8_t m);
  inline uint8_t RotateLeft(uint8_t m);
  inline uint8_t ShiftRight(uint8_t m);
  inline uint8_t RotateRight(uint8_t m);
  inline uint8_t Counted(uint8_t m, int delta);
  void AddWithCarry(uint8_t m);
  void SubtractWithBorrow(uint8_t m);

  // Where the Execute call running started and ends, for SkipWaitLoop.
  int32_t SliceStart = 0, SliceTarget = 0;
};
