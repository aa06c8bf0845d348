// The K1801VM1 instruction step: decoded by the top four bits, then by
// the six bits below; the tacts of each instruction are added after it from
// the class table.
#include <array>

#include "cpu/k1801vm1/k1801vm1.h"
#include "cpu/k1801vm1/k1801vm1_addressing.h"

// The step is one function: every decoder below is folded into Execute.
#define VM1_STEP [[gnu::always_inline]] inline

void TK1801VM1::Execute(int32_t target) {
  if (WaitInterrupt && !Pending) {
    if (LocalTacts < target) LocalTacts = target;
    return;
  }
  SliceEnd = target;
  const bool fetch_hook = OnFetch.Assigned();
  while (LocalTacts < target) {
    if (Pending) [[unlikely]] {
      if (ServePending()) continue;
      // Nothing that qualified: a WAIT goes on waiting.
      if (WaitInterrupt) {
        LocalTacts = target;
        return;
      }
    }
    if (T) Pending |= PendingTrace;
    uint16_t opcode;
    if (uint16_t supplied; fetch_hook && OnFetch(supplied))
      opcode = supplied;
    else
      opcode = ReadWord(R[7]);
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
  unsigned flags = N << 3 | Z << 2 | V << 1 | unsigned{C};
  return BranchTable[(opcode >> 12 & 8) | (opcode >> 8 & 7)] >> flags & 1;
}

// CLR ... ASL (0050dd-0063dd) and their byte forms.
template <bool Byte>
VM1_STEP void TK1801VM1::ExecuteSingle(uint16_t opcode) {
  constexpr unsigned Mask = Byte ? 0xFF : 0xFFFF;
  constexpr unsigned Sign = Byte ? 0x80 : 0x8000;
  switch ((opcode >> 6) & 077) {
    case 050:  // CLR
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
        unsigned r = (0 - x) & Mask;
        SetNZ<Byte>(r);
        V = r == Sign;
        C = r != 0;
        return r;
      });
      break;
    case 055:  // ADC
      Modify<Byte>(opcode, [this](unsigned x) {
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
        unsigned r = x >> 1 | (C ? Sign : 0);
        C = x & 1;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
    case 061:  // ROL
      Modify<Byte>(opcode, [this](unsigned x) {
        unsigned r = ((x << 1) | C) & Mask;
        C = x & Sign;
        SetNZ<Byte>(r);
        V = N != C;
        return r;
      });
      break;
    case 062:  // ASR
      Modify<Byte>(opcode, [this](unsigned x) {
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

// MOV, CMP, BIT, BIC, BIS (01-05) and their byte forms (11-15).
template <bool Byte>
VM1_STEP void TK1801VM1::ExecuteDouble(uint16_t opcode) {
  constexpr unsigned Mask = Byte ? 0xFF : 0xFFFF;
  constexpr unsigned Sign = Byte ? 0x80 : 0x8000;
  unsigned s = Source<Byte>(opcode);
  switch ((opcode >> 12) & 7) {
    case 1:  // MOV
      SetNZ<Byte>(s);
      V = false;
      Store<Byte>(opcode, s);
      break;
    case 2:  // CMP: source minus destination
      Inspect<Byte>(opcode, [this, s](unsigned d) {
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
      LocalTacts = SliceEnd;
      break;
    case 2:  // RTI
    case 6: {  // RTT
      R[7] = Pop();
      uint16_t psw = Pop();
      // Cleared before the load, so a device the new level lets through may ask again.
      Pending &= ~PendingVectored;
      Vector = 0;
      SetPSW(psw);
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
  switch ((opcode >> 3) & 7) {
    case 0: {  // RTS
      unsigned reg = opcode & 7;
      R[7] = R[reg];
      R[reg] = Pop();
      break;
    }
    case 1:
    case 2: Pending |= PendingReserved; break;
    case 3: Pending |= PendingHalt; break;  // 000230-000237
    default: {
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
      if (R[reg]) R[7] = static_cast<uint16_t>(R[7] - 2 * (opcode & 077));
      break;
  }
}

VM1_STEP void TK1801VM1::ExecuteInstruction(uint16_t opcode) {
  // Branches first: nearly half of what programs run.
  if ((opcode & 074000) == 0 && (opcode & 0103400) != 0) {
    if (BranchTaken(opcode)) R[7] = static_cast<uint16_t>(R[7] + 2 * static_cast<int8_t>(opcode));
    return;
  }
  unsigned top = opcode >> 12;
  if (top == 0 || top == 010) {
    unsigned group = (opcode >> 6) & 077;
    if (group >= 050 && group <= 063) {
      if (top)
        ExecuteSingle<true>(opcode);
      else
        ExecuteSingle<false>(opcode);
      return;
    }
    unsigned mode = (opcode >> 3) & 7, reg = opcode & 7;
    switch (group | (top ? 0100 : 0)) {
      case 000: ExecuteRow0000(opcode); return;
      case 001:  // JMP; a register is no address
        if (mode == 0)
          Pending |= JumpToRegisterTrap;
        else
          R[7] = WordAddress(mode, reg);
        return;
      case 002: ExecuteRow0002(opcode); return;
      case 003:  // SWAB
        Modify<false>(opcode, [this](unsigned x) {
          unsigned r = (x >> 8 | x << 8) & 0xFFFF;
          N = r & 0x80;
          Z = (r & 0xFF) == 0;
          V = C = false;
          return r;
        });
        return;
      case 040: case 041: case 042: case 043: case 044: case 045: case 046: case 047: {  // JSR
        if (mode == 0) {
          Pending |= JumpToRegisterTrap;
          return;
        }
        unsigned link = (opcode >> 6) & 7;
        uint16_t address = WordAddress(mode, reg);
        Push(R[link]);
        R[link] = R[7];
        R[7] = address;
        return;
      }
      case 064: {  // MARK
        uint16_t frame = static_cast<uint16_t>(R[7] + 2 * (opcode & 077));
        R[7] = R[5];
        R[5] = ReadWord(frame);
        R[6] = static_cast<uint16_t>(frame + 2);
        return;
      }
      case 067:  // SXT
        Modify<false>(opcode, [this](unsigned) {
          Z = !N;
          V = false;
          return N ? 0xFFFFu : 0u;
        });
        return;
      case 0140: case 0141: case 0142: case 0143:  // EMT
        Pending |= PendingEMT;
        return;
      case 0144: case 0145: case 0146: case 0147:  // TRAP
        Pending |= PendingTRAP;
        return;
      case 0164:  // MTPS: T stays as it was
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
      case 0167: {  // MFPS: N and Z of the byte, V cleared, C kept, as the chip does
        uint16_t psw = GetPSW();
        SetNZ<true>(psw);
        V = false;
        if (mode == 0)
          R[reg] = static_cast<uint16_t>(static_cast<int8_t>(psw));
        else
          Modify<true>(opcode, [psw](unsigned) { return unsigned{psw}; });
        return;
      }
      default:  // 0065xx, 0066xx, 007xxx, 1065xx, 1066xx, 107xxx
        Pending |= PendingReserved;
        return;
    }
  }
  switch (top) {
    case 001: case 002: case 003: case 004: case 005: ExecuteDouble<false>(opcode); return;
    case 011: case 012: case 013: case 014: case 015: ExecuteDouble<true>(opcode); return;
    case 006: {  // ADD
      unsigned s = Source<false>(opcode);
      Modify<false>(opcode, [this, s](unsigned d) {
        unsigned sum = d + s, r = sum & 0xFFFF;
        SetNZ<false>(r);
        V = ~(s ^ d) & (s ^ r) & 0x8000;
        C = sum > 0xFFFF;
        return r;
      });
      return;
    }
    case 016: {  // SUB: destination minus source
      unsigned s = Source<false>(opcode);
      Modify<false>(opcode, [this, s](unsigned d) {
        unsigned r = (d - s) & 0xFFFF;
        SetNZ<false>(r);
        V = (d ^ s) & (d ^ r) & 0x8000;
        C = d < s;
        return r;
      });
      return;
    }
    case 007: ExecuteGroup07(opcode); return;
    default: ExecuteGroup17(opcode); return;  // 017xxxx
  }
}
