// The K1801VM1's requests, interrupt entry, PSW and reset.
#include "cpu/k1801vm1/k1801vm1.h"

#include <bit>

namespace {

// The vector of each pending bit 0..10.
constexpr uint16_t PendingVectors[11] = {04, 010, 014, 020, 030, 034, 014, 0244, 04, 0100, 0274};

}  // namespace

TK1801VM1::TK1801VM1(TMachine* machine, std::string name)
    : TProcessorDevice(machine, std::move(name)) {
  SetTactTable(DefaultTactTable);
  OnReadWord.Bind<&TK1801VM1::ReadWordAsBytes>(this);
  OnWriteWord.Bind<&TK1801VM1::WriteWordAsBytes>(this);
}

uint16_t TK1801VM1::ReadWordAsBytes(uint16_t address) {
  uint8_t low = OnReadByte(address);
  return static_cast<uint16_t>(low | OnReadByte(static_cast<uint16_t>(address | 1)) << 8);
}

void TK1801VM1::WriteWordAsBytes(uint16_t address, uint16_t value) {
  OnWriteByte(address, static_cast<uint8_t>(value));
  OnWriteByte(static_cast<uint16_t>(address | 1), static_cast<uint8_t>(value >> 8));
}

void TK1801VM1::SetPSW(uint16_t psw) {
  C = psw & 1;
  V = psw & 2;
  Z = psw & 4;
  N = psw & 8;
  T = psw & 16;
  P = psw & 0200;
  PriorityBits = psw & 0140;
  if (!P) OnPriorityLowered();
}

void TK1801VM1::RequestStop() {
  if (Level() > 4) return;
  Pending |= PendingStop;
  HaltFlag = true;
}

void TK1801VM1::RequestTimer() {
  if (Level() > 4) return;
  Pending |= PendingTimer;
}

void TK1801VM1::RequestVectored(uint16_t vector) {
  if (Pending & PendingVectored) {
    AddTacts(68);
    return;
  }
  Pending |= PendingVectored;
  Vector = vector;
}

bool TK1801VM1::ServePending() {
  uint16_t vector;
  if (uint32_t traps = Pending & 03777) {
    int bit = std::countr_zero(traps);
    // A trap raised by an instruction takes the place of its trace trap:
    // the handler starts with the T of its own PSW (the chip does this, and
    // 791404 checks it after an IOT with T set).
    Pending &= ~(bit < 6 ? (1u << bit) | PendingTrace : 1u << bit);
    vector = PendingVectors[bit];
  } else if ((Pending & PendingVectored) && Vector != 0) {
    Pending &= ~PendingVectored;
    vector = static_cast<uint16_t>(Vector);
    Vector = 0;
  } else {
    Pending = 0;
    return false;
  }
  AddTacts(56);
  uint16_t psw = GetPSW();
  Push(psw);
  Push(R[7]);
  R[7] = ReadWord(vector);
  SetPSW(ReadWord(static_cast<uint16_t>(vector + 2)));
  WaitInterrupt = false;
  return true;
}

// Groups a variant of the chip may define; reserved instructions here.
void TK1801VM1::ExecuteGroup075(uint16_t) { Pending |= PendingReserved; }
void TK1801VM1::ExecuteGroup076(uint16_t) { Pending |= PendingReserved; }
void TK1801VM1::ExecuteGroup17(uint16_t) { Pending |= PendingReserved; }

void TK1801VM1::Reset() {
  for (int i = 0; i < 6; ++i) R[i] = 0;
  R[6] = 0340;
  R[7] = 0;
  C = V = Z = N = T = false;
  P = true;
  PriorityBits = 0;
  WaitInterrupt = false;
  HaltFlag = false;
  Pending = 0;
  Vector = 0;
  TProcessorDevice::Reset();
}
