// The K1801VM1 instruction step: one jump on what the opcode's top ten bits
// select; the tacts of each instruction, looked up from the class and
// timing tables, are added after it.
#include <array>

#include "cpu/k1801vm1/k1801vm1.h"
#include "cpu/k1801vm1/k1801vm1_addressing.h"

// The step is one function: every decoder below is folded into Execute.
#define VM1_STEP [[gnu::always_inline]] inline

// Runs whole instructions until LocalTacts reaches target. Each pass first serves pending
// requests, then fetches the opcode, advances PC and executes it. The instruction's duration is
// added only after it runs, so the last instruction of a slice can carry LocalTacts past target.
void TK1801VM1::Execute(int32_t target) {
  // A WAIT with nothing pending uses up the slice without fetching anything. LocalTacts is only
  // ever raised here, so a counter already past target stays where it is.
  if (WaitInterrupt && !Pending) {
    if (LocalTacts < target) LocalTacts = target;
    return;
  }
  // Kept so that WAIT, executed inside the loop, can move LocalTacts straight to the end of this
  // slice.
  SliceEnd = target;
  // Checked once per slice. When OnFetch is assigned and returns true, the word it supplies stands
  // in for the memory read at PC; PC still advances by 2 either way.
  const bool fetch_hook = OnFetch.Assigned();
  while (LocalTacts < target) {
    if (Pending) [[unlikely]] {
      // A request that was taken goes back to the loop test, so the tact budget is checked again
      // before any fetch.
      if (ServePending()) continue;
      // Nothing that qualified: a WAIT goes on waiting.
      if (WaitInterrupt) {
        LocalTacts = target;
        return;
      }
    }
    // The T bit is tested before the instruction runs, so the trace request is served by
    // ServePending on a later pass, after this instruction has finished.
    if (T) Pending |= PendingTrace;
    uint16_t opcode;
    if (uint16_t supplied; fetch_hook && OnFetch(supplied))
      opcode = supplied;
    else
      opcode = ReadWord(R[7]);
    // PC passes the opcode before execution, so branch offsets, mode 6 and 7 index words, MARK and
    // the JSR link value are all relative to the word after the opcode.
    R[7] = static_cast<uint16_t>(R[7] + 2);
    // Looked up before the instruction runs, so the tables load meanwhile.
    int32_t duration = Duration(opcode);
    ExecuteInstruction(opcode);
    LocalTacts += duration;
  }
}

namespace {

// For each branch (bit 15 of the opcode, then bits 8-10) the sixteen
// combinations of N Z V C (N worth 8) under which it is taken.
constexpr std::array<uint16_t, 16> MakeBranchTable() {
  // Bit f of table[b] is set when branch b is taken under flags f. For example, BEQ (b = 3) is
  // taken for every f with bit 2 set, so table[3] = 0xF0F0.
  std::array<uint16_t, 16> table{};
  for (unsigned f = 0; f < 16; ++f) {
    bool n = f & 8, z = f & 4, v = f & 2, c = f & 1;
    bool taken[16] = {
        false,         true,          !z,     z,       // -, BR, BNE, BEQ
        n == v,        n != v,        !z && n == v,  z || n != v,  // BGE, BLT, BGT, BLE
        !n,            n,             !c && !z,      c || z,       // BPL, BMI, BHI, BLOS
        !v,            v,             !c,            c,            // BVC, BVS, BCC, BCS
    };
    for (unsigned b = 0; b < 16; ++b)
      if (taken[b]) table[b] = static_cast<uint16_t>(table[b] | 1u << f);
  }
  return table;
}
constexpr std::array<uint16_t, 16> BranchTable = MakeBranchTable();

}  // namespace

VM1_STEP bool TK1801VM1::BranchTaken(unsigned opcode) const {
  // N is packed as worth 8 to match the table's f. In the index, opcode >> 12 & 8 moves bit 15 to
  // bit 3, and bits 8-10 supply the low three bits.
  unsigned flags = N << 3 | Z << 2 | V << 1 | unsigned{C};
  // Example: BNE is opcode 001000, giving index 2. With only Z set, flags = 4, and bit 4 of
  // table[2] is clear because !z is false, so the branch is not taken.
  return BranchTable[(opcode >> 12 & 8) | (opcode >> 8 & 7)] >> flags & 1;
}

// CLR ... ASL (0050dd-0063dd, Group 050-063) and their byte forms.
template <bool Byte, unsigned Group>
VM1_STEP void TK1801VM1::ExecuteSingle(uint16_t opcode) {
  // Both constants are compile-time, so each Byte and Group pair yields one straight-line handler;
  // in byte form, results are cut to 8 bits and flags come from bit 7.
  constexpr unsigned Mask = Byte ? 0xFF : 0xFFFF;
  constexpr unsigned Sign = Byte ? 0x80 : 0x8000;
  switch (Group) {
    case 050:  // CLR
      // Modify calls the lambda before writing, so the flags are settled first and then the
      // returned 0 is stored.
      Modify<Byte>(opcode, [this](unsigned) {
        N = V = C = false;
        Z = true;
        return 0u;
      });
      break;
    case 051:  // COM
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = ~x & Mask;
        SetNZ<Byte>(r);
        V = false;
        C = true;
        return r;
      });
      break;
    case 052:  // INC
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = (x + 1) & Mask;
        SetNZ<Byte>(r);
        // V is set only when x was the largest positive value (0x7FFF, or 0x7F for a byte); C is
        // left unchanged.
        V = x == Sign - 1;
        return r;
      });
      break;
    case 053:  // DEC
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = (x - 1) & Mask;
        SetNZ<Byte>(r);
        V = x == Sign;
        return r;
      });
      break;
    case 054:  // NEG
      Modify<Byte>(opcode, [this](unsigned x) {
        // Example, word: x = 1 gives r = 0xFFFF with N and C set. x = 0x8000 gives back 0x8000
        // with V set, since that value has no positive counterpart.
        unsigned r = (0 - x) & Mask;
        SetNZ<Byte>(r);
        V = r == Sign;
        C = r != 0;
        return r;
      });
      break;
    case 055:  // ADC
      Modify<Byte>(opcode, [this](unsigned x) {
        // C adds as 0 or 1. r == Sign with C set means x was Sign-1, so V is set. C stays set only
        // when x was Mask and wrapped to 0.
        unsigned r = (x + C) & Mask;
        SetNZ<Byte>(r);
        V = C && r == Sign;
        C = C && r == 0;
        return r;
      });
      break;
    case 056:  // SBC
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = (x - C) & Mask;
        SetNZ<Byte>(r);
        // Mirror of ADC: r == Mask with C set means x was 0 and borrowed. r == Sign-1 means x was
        // Sign and crossed into the positives.
        V = C && r == Sign - 1;
        C = C && r == Mask;
        return r;
      });
      break;
    case 057:  // TST
      Inspect<Byte>(opcode, [this](unsigned x) {
        SetNZ<Byte>(x);
        V = C = false;
      });
      break;
    case 060:  // ROR
      Modify<Byte>(opcode, [this](unsigned x) {
        // The old C enters the sign bit of the operand's width, so C must be read here, before it
        // is replaced on the next line. V is N xor the new C, as in every shift and rotate here.
        unsigned r = x >> 1 | (C ? Sign : 0);
        C = x & 1;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
    case 061:  // ROL
      Modify<Byte>(opcode, [this](unsigned x) {
        // The old C enters bit 0, and C then takes the bit that left through the sign position.
        unsigned r = ((x << 1) | C) & Mask;
        C = x & Sign;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
    case 062:  // ASR
      Modify<Byte>(opcode, [this](unsigned x) {
        // The sign bit is copied back into itself, so a negative value stays negative; for
        // example, word 0x8001 becomes 0xC000 with C set.
        unsigned r = x >> 1 | (x & Sign);
        C = x & 1;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
    default:  // 063 ASL
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = (x << 1) & Mask;
        C = x & Sign;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
  }
}

// MOV, CMP, BIT, BIC, BIS (Kind 1-5) and their byte forms (11-15).
template <bool Byte, unsigned Kind>
VM1_STEP void TK1801VM1::ExecuteDouble(uint16_t opcode) {
  constexpr unsigned Mask = Byte ? 0xFF : 0xFFFF;
  constexpr unsigned Sign = Byte ? 0x80 : 0x8000;
  // The source is read first, so its autoincrement or autodecrement happens before the destination
  // address is formed. For example, MOV (R0)+,(R0) writes to the word after the one it read.
  unsigned s = Source<Byte>(opcode);
  switch (Kind) {
    case 1:  // MOV
      // Flags come from the source value before the store, and C is kept. In byte form, Store
      // sign-extends into a register, but the flags still come from the byte alone.
      SetNZ<Byte>(s);
      V = false;
      Store<Byte>(opcode, s);
      break;
    case 2:  // CMP: source minus destination
      Inspect<Byte>(opcode, [this, s](unsigned d) {
        // The order is the reverse of SUB. V is set when the operands differ in sign and the
        // result's sign differs from the source's. Example, byte: s = 0x10, d = 0x20 gives r =
        // 0xF0, with N and C set.
        unsigned r = (s - d) & Mask;
        SetNZ<Byte>(r);
        V = (s ^ d) & (s ^ r) & Sign;
        C = s < d;
      });
      break;
    case 3:  // BIT
      Inspect<Byte>(opcode, [this, s](unsigned d) {
        SetNZ<Byte>(s & d);
        V = false;
      });
      break;
    case 4:  // BIC
      Modify<Byte>(opcode, [this, s](unsigned d) {
        unsigned r = d & ~s & Mask;
        SetNZ<Byte>(r);
        V = false;
        return r;
      });
      break;
    default:  // 5 BIS
      Modify<Byte>(opcode, [this, s](unsigned d) {
        unsigned r = d | s;
        SetNZ<Byte>(r);
        V = false;
        return r;
      });
      break;
  }
}

// 000000-000077: HALT, WAIT, RTI, BPT, IOT, RESET, RTT and reserved codes.
VM1_STEP void TK1801VM1::ExecuteRow0000(uint16_t opcode) {
  switch (opcode) {
    case 0:  // HALT
      Pending |= PendingHalt;
      HaltFlag = true;
      break;
    case 1:  // WAIT: the rest of the slice, without a duration of its own
      WaitInterrupt = true;
      // Moving LocalTacts to SliceEnd makes the loop in Execute end after this instruction.
      // WaitInterrupt then keeps the next calls idle until something is pending.
      LocalTacts = SliceEnd;
      break;
    case 2:  // RTI
    case 6: {  // RTT
      // PC is popped first and then the PSW, the reverse of the order a trap pushes them.
      R[7] = Pop();
      uint16_t psw = Pop();
      // Cleared before the load, so a device the new level lets through may ask again.
      Pending &= ~PendingVectored;
      Vector = 0;
      SetPSW(psw);
      // RTI requests the trace trap as soon as the restored T is set. RTT leaves that to the T
      // test before the next instruction, so one more instruction runs first.
      if (opcode == 2 && T) Pending |= PendingTrace;
      break;
    }
    case 3: Pending |= PendingBPT; break;
    case 4: Pending |= PendingIOT; break;
    case 5: OnResetInstruction(opcode); break;
    default:
      Pending |= (opcode & 070) == 010 ? PendingHalt : PendingReserved;  // 000010-000017 act as HALT
      break;
  }
}

// 000200-000277: RTS, reserved codes, and the condition-code operators.
VM1_STEP void TK1801VM1::ExecuteRow0002(uint16_t opcode) {
  // Bits 3-5 pick the subgroup: 0 is RTS, 1-2 are reserved, 3 acts as HALT, and 4-7 are the
  // condition-code operators 000240-000277.
  switch ((opcode >> 3) & 7) {
    case 0: {  // RTS
      unsigned reg = opcode & 7;
      // The link register's value becomes PC and the link is restored from the stack. With RTS PC,
      // both assignments hit R[7], so PC simply comes from the stack.
      R[7] = R[reg];
      R[reg] = Pop();
      break;
    }
    case 1:
    case 2: Pending |= PendingReserved; break;
    case 3: Pending |= PendingHalt; break;  // 000230-000237
    default: {
      // Bit 4 chooses set or clear, and bits 0-3 choose which flags. For example, 000261 sets C
      // only, while 000240 and 000260 change nothing.
      bool set = opcode & 020;
      if (opcode & 8) N = set;
      if (opcode & 4) Z = set;
      if (opcode & 2) V = set;
      if (opcode & 1) C = set;
      break;
    }
  }
}

// 07rxxx: the extended arithmetic, XOR, the two variant groups and SOB.
VM1_STEP void TK1801VM1::ExecuteGroup07(uint16_t opcode) {
  unsigned reg = (opcode >> 6) & 7;
  switch ((opcode >> 9) & 7) {
    case 0:
    case 1:
    case 2:
    case 3:
      // Bits 9-11 values 0-3 are MUL, DIV, ASH and ASHC; without ExtendedArithmetic they take the
      // reserved-instruction request instead.
      if (!ExtendedArithmetic) {
        Pending |= PendingReserved;
        break;
      }
      switch ((opcode >> 9) & 3) {
        case 0: Multiply(opcode); break;
        case 1: Divide(opcode); break;
        case 2: ShiftArithmetic(opcode); break;
        default: ShiftArithmeticCombined(opcode); break;
      }
      break;
    case 4: {  // XOR: the register is read before the destination's address is formed
      unsigned s = R[reg];
      Modify<false>(opcode, [this, s](unsigned d) {
        unsigned r = d ^ s;
        SetNZ<false>(r);
        V = false;
        return r;
      });
      break;
    }
    case 5: ExecuteGroup075(opcode); break;
    case 6: ExecuteGroup076(opcode); break;
    default:  // SOB
      R[reg] = static_cast<uint16_t>(R[reg] - 1);
      // The six-bit offset counts words backward from the PC after the opcode. For example, with
      // offset 2 and R1 going from 5 to 4, PC drops by 4 and lands on the instruction before the
      // SOB.
      if (R[reg]) R[7] = static_cast<uint16_t>(R[7] - 2 * (opcode & 077));
      break;
  }
}

namespace {

// What the top ten bits of an opcode select; one dense jump on these.
enum TOperation : uint8_t {
  // OpClear to OpShiftLeft and OpClearByte to OpShiftLeftByte must stay as consecutive runs of
  // twelve, because the table fills them by adding 0-11 to the first value of each run.
  OpReserved, OpRow0000, OpJump, OpRow0002, OpSwapBytes, OpBranch, OpJumpSubroutine, OpMark, OpSignExtend,
  OpClear, OpComplement, OpIncrement, OpDecrement, OpNegate, OpAddCarry, OpSubtractCarry, OpTest,
  OpRotateRight, OpRotateLeft, OpShiftRight, OpShiftLeft,
  OpClearByte, OpComplementByte, OpIncrementByte, OpDecrementByte, OpNegateByte, OpAddCarryByte,
  OpSubtractCarryByte, OpTestByte, OpRotateRightByte, OpRotateLeftByte, OpShiftRightByte, OpShiftLeftByte,
  OpMove, OpCompare, OpBitTest, OpBitClear, OpBitSet, OpAdd,
  OpMoveByte, OpCompareByte, OpBitTestByte, OpBitClearByte, OpBitSetByte, OpSubtract,
  OpExtended, OpExclusiveOr, OpGroup075, OpGroup076, OpSubtractOneBranch, OpEmt, OpTrap,
  OpMoveToPS, OpMoveFromPS, OpGroup17,
};

// Indexed by opcode >> 6; the table is built at compile time. A byte per entry keeps it at 1024
// bytes.
constexpr std::array<uint8_t, 1024> MakeOperationTable() {
  std::array<uint8_t, 1024> table{};  // OpReserved unless named below
  auto fill = [&table](unsigned first, unsigned last, TOperation op) {
    for (unsigned i = first; i <= last; ++i) table[i] = op;
  };
  table[0000] = OpRow0000;
  table[0001] = OpJump;
  table[0002] = OpRow0002;
  table[0003] = OpSwapBytes;
  fill(0004, 0037, OpBranch);
  fill(0040, 0047, OpJumpSubroutine);
  // Fills 0050-0063 and 01050-01063, that is opcodes 005000-006377 and 105000-106377, in the same
  // order as the enum.
  for (unsigned i = 0; i < 12; ++i) {
    table[0050 + i] = static_cast<uint8_t>(OpClear + i);
    table[01050 + i] = static_cast<uint8_t>(OpClearByte + i);
  }
  table[0064] = OpMark;
  table[0067] = OpSignExtend;
  fill(0100, 0177, OpMove);
  fill(0200, 0277, OpCompare);
  fill(0300, 0377, OpBitTest);
  fill(0400, 0477, OpBitClear);
  fill(0500, 0577, OpBitSet);
  fill(0600, 0677, OpAdd);
  // 0700-0737 are opcodes 070000-073777, where bits 9-11 are 0-3; ExecuteGroup07 selects within
  // them again.
  fill(0700, 0737, OpExtended);
  fill(0740, 0747, OpExclusiveOr);
  fill(0750, 0757, OpGroup075);
  fill(0760, 0767, OpGroup076);
  fill(0770, 0777, OpSubtractOneBranch);
  fill(01000, 01037, OpBranch);
  // EMT covers 104000-104377 and TRAP covers 104400-104777; both only raise a request for
  // ServePending.
  fill(01040, 01043, OpEmt);
  fill(01044, 01047, OpTrap);
  table[01064] = OpMoveToPS;
  table[01067] = OpMoveFromPS;
  fill(01100, 01177, OpMoveByte);
  fill(01200, 01277, OpCompareByte);
  fill(01300, 01377, OpBitTestByte);
  fill(01400, 01477, OpBitClearByte);
  fill(01500, 01577, OpBitSetByte);
  fill(01600, 01677, OpSubtract);
  fill(01700, 01777, OpGroup17);
  return table;
}
constexpr std::array<uint8_t, 1024> OperationTable = MakeOperationTable();

}  // namespace

VM1_STEP void TK1801VM1::ExecuteInstruction(uint16_t opcode) {
  unsigned mode = (opcode >> 3) & 7, reg = opcode & 7;
  switch (OperationTable[opcode >> 6]) {
    case OpRow0000: ExecuteRow0000(opcode); return;
    case OpJump:  // JMP; a register is no address
      // Mode 0 names a register, which has no address, so the JumpToRegisterTrap request is raised
      // and PC is left unchanged.
      if (mode == 0)
        Pending |= JumpToRegisterTrap;
      else
        R[7] = WordAddress(mode, reg);
      return;
    case OpRow0002: ExecuteRow0002(opcode); return;
    case OpSwapBytes:  // SWAB
      Modify<false>(opcode, [this](unsigned x) {
        unsigned r = (x >> 8 | x << 8) & 0xFFFF;
        // Flags come from the new low byte, which was the old high byte. For example, 0x1200
        // becomes 0x0012, with N and Z clear.
        N = r & 0x80;
        Z = (r & 0xFF) == 0;
        V = C = false;
        return r;
      });
      return;
    case OpBranch:
      // The low byte is a signed word offset. For example, 000777 has offset -1, so PC moves back
      // 2 onto the branch itself.
      if (BranchTaken(opcode)) R[7] = static_cast<uint16_t>(R[7] + 2 * static_cast<int8_t>(opcode));
      return;
    case OpJumpSubroutine: {  // JSR
      if (mode == 0) {
        Pending |= JumpToRegisterTrap;
        return;
      }
      // The address is formed before the push, so any register change made by the mode has already
      // happened. The old link value is then pushed and replaced by the return address.
      unsigned link = (opcode >> 6) & 7;
      uint16_t address = WordAddress(mode, reg);
      Push(R[link]);
      R[link] = R[7];
      R[7] = address;
      return;
    }
    case OpClear: ExecuteSingle<false, 050>(opcode); return;
    case OpComplement: ExecuteSingle<false, 051>(opcode); return;
    case OpIncrement: ExecuteSingle<false, 052>(opcode); return;
    case OpDecrement: ExecuteSingle<false, 053>(opcode); return;
    case OpNegate: ExecuteSingle<false, 054>(opcode); return;
    case OpAddCarry: ExecuteSingle<false, 055>(opcode); return;
    case OpSubtractCarry: ExecuteSingle<false, 056>(opcode); return;
    case OpTest: ExecuteSingle<false, 057>(opcode); return;
    case OpRotateRight: ExecuteSingle<false, 060>(opcode); return;
    case OpRotateLeft: ExecuteSingle<false, 061>(opcode); return;
    case OpShiftRight: ExecuteSingle<false, 062>(opcode); return;
    case OpShiftLeft: ExecuteSingle<false, 063>(opcode); return;
    case OpMark: {  // MARK
      // frame is the PC plus twice the count in bits 0-5. PC returns through R5, R5 is reloaded
      // from frame, and SP ends one word past it.
      uint16_t frame = static_cast<uint16_t>(R[7] + 2 * (opcode & 077));
      R[7] = R[5];
      R[5] = ReadWord(frame);
      R[6] = static_cast<uint16_t>(frame + 2);
      return;
    }
    case OpSignExtend:  // SXT
      Modify<false>(opcode, [this](unsigned) {
        // Uses N as it stands from earlier instructions; N and C are left unchanged, and Z is the
        // opposite of N.
        Z = !N;
        V = false;
        return N ? 0xFFFFu : 0u;
      });
      return;
    case OpMove: ExecuteDouble<false, 1>(opcode); return;  // MOV
    case OpCompare: ExecuteDouble<false, 2>(opcode); return;  // CMP
    case OpBitTest: ExecuteDouble<false, 3>(opcode); return;  // BIT
    case OpBitClear: ExecuteDouble<false, 4>(opcode); return;  // BIC
    case OpBitSet: ExecuteDouble<false, 5>(opcode); return;  // BIS
    case OpAdd: {  // ADD
      unsigned s = Source<false>(opcode);
      Modify<false>(opcode, [this, s](unsigned d) {
        // V is set when the operands share a sign and the result does not. For example, 0x7FFF + 1
        // gives 0x8000 with V set and C clear.
        unsigned sum = d + s, r = sum & 0xFFFF;
        SetNZ<false>(r);
        V = ~(s ^ d) & (s ^ r) & 0x8000;
        C = sum > 0xFFFF;
        return r;
      });
      return;
    }
    case OpExtended: case OpExclusiveOr: case OpGroup075: case OpGroup076: case OpSubtractOneBranch:
      ExecuteGroup07(opcode);
      return;
    case OpEmt: Pending |= PendingEMT; return;
    case OpTrap: Pending |= PendingTRAP; return;
    case OpClearByte: ExecuteSingle<true, 050>(opcode); return;
    case OpComplementByte: ExecuteSingle<true, 051>(opcode); return;
    case OpIncrementByte: ExecuteSingle<true, 052>(opcode); return;
    case OpDecrementByte: ExecuteSingle<true, 053>(opcode); return;
    case OpNegateByte: ExecuteSingle<true, 054>(opcode); return;
    case OpAddCarryByte: ExecuteSingle<true, 055>(opcode); return;
    case OpSubtractCarryByte: ExecuteSingle<true, 056>(opcode); return;
    case OpTestByte: ExecuteSingle<true, 057>(opcode); return;
    case OpRotateRightByte: ExecuteSingle<true, 060>(opcode); return;
    case OpRotateLeftByte: ExecuteSingle<true, 061>(opcode); return;
    case OpShiftRightByte: ExecuteSingle<true, 062>(opcode); return;
    case OpShiftLeftByte: ExecuteSingle<true, 063>(opcode); return;
    case OpMoveToPS:  // MTPS: T stays as it was
      // Flags come from bits 0-3, P from bit 7 and PriorityBits from bits 5-6. OnPriorityLowered
      // is called whenever P ends clear, whatever its earlier value was.
      Inspect<true>(opcode, [this](unsigned x) {
        C = x & 1;
        V = x & 2;
        Z = x & 4;
        N = x & 8;
        P = x & 0200;
        PriorityBits = x & 0140;
        if (!P) OnPriorityLowered();
      });
      return;
    case OpMoveFromPS: {  // MFPS: N and Z of the byte, V cleared, C kept, as the chip does
      uint16_t psw = GetPSW();
      SetNZ<true>(psw);
      V = false;
      // In mode 0, the PSW byte is sign-extended over the whole register. Other modes write only
      // the byte, after Modify's read, whose value the lambda ignores.
      if (mode == 0)
        R[reg] = static_cast<uint16_t>(static_cast<int8_t>(psw));
      else
        Modify<true>(opcode, [psw](unsigned) { return unsigned{psw}; });
      return;
    }
    case OpMoveByte: ExecuteDouble<true, 1>(opcode); return;  // MOVB
    case OpCompareByte: ExecuteDouble<true, 2>(opcode); return;  // CMPB
    case OpBitTestByte: ExecuteDouble<true, 3>(opcode); return;  // BITB
    case OpBitClearByte: ExecuteDouble<true, 4>(opcode); return;  // BICB
    case OpBitSetByte: ExecuteDouble<true, 5>(opcode); return;  // BISB
    case OpSubtract: {  // SUB: destination minus source
      unsigned s = Source<false>(opcode);
      Modify<false>(opcode, [this, s](unsigned d) {
        // Example: d = 0, s = 1 gives r = 0xFFFF with N and C set and V clear.
        unsigned r = (d - s) & 0xFFFF;
        SetNZ<false>(r);
        V = (d ^ s) & (d ^ r) & 0x8000;
        C = d < s;
        return r;
      });
      return;
    }
    case OpGroup17: ExecuteGroup17(opcode); return;
    default:  // 0065xx, 0066xx, 007xxx, 1065xx, 1066xx, 107xxx
      Pending |= PendingReserved;
      return;
  }
}
