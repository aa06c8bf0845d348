#pragma once
// The K1801VM1: a 16-bit PDP-11 processor without the extended arithmetic
// (MUL, DIV, ASH, ASHC), with MARK, SOB, XOR, SXT, MTPS and MFPS. Every bus
// access goes through callbacks the machine installs. Traps and interrupts
// are bits of a pending word, served lowest bit first between instructions;
// the processor does not weigh a request against the PSW priority, the
// machine does before it asks. Durations come from timing units per
// instruction class and addressing mode (k1801vm1_tacts.cpp).
#include <array>
#include <cstdint>
#include <string>

#include "framework/callback.h"
#include "framework/processor_device.h"

class TK1801VM1 : public TProcessorDevice {
 public:
  using TReadByteCallback = TCallback<uint8_t(uint16_t address)>;
  using TReadWordCallback = TCallback<uint16_t(uint16_t address)>;
  using TWriteByteCallback = TCallback<void(uint16_t address, uint8_t value)>;
  using TWriteWordCallback = TCallback<void(uint16_t address, uint16_t value)>;
  // May put the instruction word into opcode and return true; false reads it from PC.
  using TFetchCallback = TCallback<bool(uint16_t& opcode)>;
  using TResetCallback = TCallback<void(uint16_t opcode)>;
  using TNotifyCallback = TCallback<void()>;

  // Bits of the pending word, served lowest first.
  enum : uint32_t {
    PendingHalt = 1u << 0,       // HALT, 000010-000017, 000230-000237, RequestHalt (bus error)
    PendingReserved = 1u << 1,   // reserved or unimplemented instruction
    PendingBPT = 1u << 2,
    PendingIOT = 1u << 3,
    PendingEMT = 1u << 4,
    PendingTRAP = 1u << 5,
    PendingTrace = 1u << 6,      // T set at instruction start, or loaded by RTI
    PendingStop = 1u << 8,       // RequestStop
    PendingTimer = 1u << 9,      // RequestTimer
    PendingVectored = 1u << 11,  // RequestVectored, with the stored vector
    PendingMask = 0xFFF,
  };

  // Rows of the duration table: one per instruction class, indexed by the
  // destination mode. The double-operand classes have a row per source mode.
  enum TTactRow : uint8_t {
    RowMove = 0,      // MOV, ADD, SUB, BIC, BIS (+ source mode)
    RowCompare = 8,   // CMP, BIT (+ source mode)
    RowSingle = 16,   // CLR ... ASL, SWAB, SXT, MTPS, MFPS
    RowTest,          // TST
    RowXor,
    RowJump,
    RowJumpSubroutine,
    RowBranch,
    RowSob,
    RowReturnSubroutine,
    RowFlags,         // CLx, SEx
    RowReturn,        // RTI, RTT
    RowTrap,          // BPT, IOT, EMT, TRAP
    RowMark,
    RowReserved,      // HALT and the reserved codes that cost their decoding
    RowReset,
    RowFree,          // WAIT, 070xxx-073xxx, 017xxxx
    RowCount,
    // Markers in the class table: the rows 0000xx and 0002xx decode further.
    Row0000 = RowCount,
    Row0002,
  };
  using TTactTable = std::array<std::array<int32_t, 8>, RowCount>;

  // Tacts per row and destination mode, from the units of the class tables.
  static const TTactTable DefaultTactTable;
  // The class row of every opcode >> 6; the two rows 0000xx and 0002xx go
  // on to the 64-entry tables of their low six bits.
  static const std::array<uint8_t, 1024> ClassTable;
  static const std::array<uint8_t, 64> ClassTable0000;
  static const std::array<uint8_t, 64> ClassTable0002;

  TK1801VM1(TMachine* machine, std::string name);

  // Runs whole instructions while LocalTacts is below the target; a WAIT
  // with nothing pending spends the rest of the slice.
  void Execute(int32_t target) override;

  // Bus error: trap to 04.
  void RequestHalt() { Pending |= PendingHalt; }
  // The STOP key: trap to 04 and the halt flag, unless the level is above 4.
  void RequestStop();
  // The frame timer: trap to 0100, unless the level is above 4.
  void RequestTimer();
  // A device interrupt through its own vector. A second request while one
  // is pending is lost, and the bus cycles it wastes cost 68 tacts.
  void RequestVectored(uint16_t vector);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  uint16_t GetPSW() const {
    return static_cast<uint16_t>((PriorityBits & 0x60) | C | V << 1 | Z << 2 | N << 3 | T << 4 | P << 7);
  }
  // The full PSW load of RTI, RTT, interrupt entry and state loading.
  void SetPSW(uint16_t psw);
  // The priority level 0..7: the bits 5 and 6, with P worth 4.
  int Level() const { return PriorityBits >> 5 | (P ? 4 : 0); }
  uint16_t GetSP() const { return R[6]; }
  void SetSP(uint16_t value) { R[6] = value; }
  uint16_t GetPC() const { return R[7]; }
  void SetPC(uint16_t value) { R[7] = value; }
  // Bus words the way the instructions access them (at the even address).
  uint16_t ReadWord(uint16_t address) { return OnReadWord(static_cast<uint16_t>(address & ~1u)); }
  void WriteWord(uint16_t address, uint16_t value) { OnWriteWord(static_cast<uint16_t>(address & ~1u), value); }
  // Tacts of an instruction by the class and timing tables.
  int32_t Duration(uint16_t opcode) const {
    return opcode < 8 ? FirstDurations[opcode] : Durations[opcode >> 3];
  }
  const TTactTable& GetTactTable() const { return TactTable; }
  // A variant of the chip or a machine may time the classes its own way.
  void SetTactTable(const TTactTable& table);

  // Installed by the machine. Unassigned byte reads give 0 and byte writes
  // do nothing; the word callbacks start bound to two byte accesses (even
  // address low byte, odd address high byte).
  TReadByteCallback OnReadByte;
  TReadWordCallback OnReadWord;
  TWriteByteCallback OnWriteByte;
  TWriteWordCallback OnWriteWord;
  TFetchCallback OnFetch;
  TResetCallback OnResetInstruction;
  // Called when a PSW load leaves P clear: a device waiting for the level
  // to fall may now ask for its interrupt.
  TNotifyCallback OnPriorityLowered;

  bool C = false, V = false, Z = false, N = false, T = false;
  bool P = true;                // PSW bit 7
  uint16_t PriorityBits = 0;    // PSW bits 5 and 6, all others zero
  bool WaitInterrupt = false;   // a WAIT waits for a request
  uint16_t R[8] = {};           // R0..R5, SP, PC
  bool HaltFlag = false;        // raised by HALT and RequestStop; the machine reads and clears it
  uint32_t Pending = 0;
  uint32_t Vector = 0;          // of the pending vectored request
  // MUL, DIV, ASH and ASHC execute instead of trapping to 010, as on the
  // variant of the chip in the MK-85.
  bool ExtendedArithmetic = false;
  // The request that JMP and JSR with a register operand raise: the
  // reserved-instruction trap to 010 here. The chip itself traps to 04
  // (PendingHalt), which the BK diagnostic 791404 checks at 006346.
  uint32_t JumpToRegisterTrap = PendingReserved;

 protected:
  // The groups 075xxx, 076xxx and 017xxxx: reserved instructions here
  // (trap to 010); variants of the chip give them a meaning.
  virtual void ExecuteGroup075(uint16_t opcode);
  virtual void ExecuteGroup076(uint16_t opcode);
  virtual void ExecuteGroup17(uint16_t opcode);

 private:
  TTactTable TactTable;
  // The tact table spread over every opcode >> 3 (the class and the
  // destination mode), and over 000000-000007, which differ among themselves.
  std::array<uint16_t, 8192> Durations;
  std::array<uint16_t, 8> FirstDurations;
  int32_t SliceEnd = 0;  // the target of the running Execute, where a WAIT jumps to
  uint16_t ReadWordAsBytes(uint16_t address);
  void WriteWordAsBytes(uint16_t address, uint16_t value);
  // Takes the most urgent request; false when nothing qualified.
  bool ServePending();
  void Push(uint16_t value) {
    R[6] = static_cast<uint16_t>(R[6] - 2);
    WriteWord(R[6], value);
  }
  uint16_t Pop() {
    uint16_t value = ReadWord(R[6]);
    R[6] = static_cast<uint16_t>(R[6] + 2);
    return value;
  }

  // Defined in k1801vm1_addressing.h and k1801vm1_ops.cpp, where Execute inlines them.
  inline void ExecuteInstruction(uint16_t opcode);
  inline void ExecuteRow0000(uint16_t opcode);
  inline void ExecuteRow0002(uint16_t opcode);
  inline void ExecuteGroup07(uint16_t opcode);
  template <bool Byte, unsigned Group>
  inline void ExecuteSingle(uint16_t opcode);
  template <bool Byte, unsigned Kind>
  inline void ExecuteDouble(uint16_t opcode);
  inline uint16_t WordAddress(unsigned mode, unsigned reg);
  inline uint16_t ByteAddress(unsigned mode, unsigned reg);
  template <bool Byte>
  inline uint16_t OperandAddress(unsigned mode, unsigned reg);
  template <bool Byte>
  inline unsigned Source(unsigned opcode);
  template <bool Byte, class F>
  inline void Modify(unsigned opcode, F operation);
  template <bool Byte, class F>
  inline void Inspect(unsigned opcode, F operation);
  template <bool Byte>
  inline void Store(unsigned opcode, unsigned value);
  template <bool Byte>
  inline void SetNZ(unsigned result);
  inline bool BranchTaken(unsigned opcode) const;
  void Multiply(unsigned opcode);
  void Divide(unsigned opcode);
  void ShiftArithmetic(unsigned opcode);
  void ShiftArithmeticCombined(unsigned opcode);
};
