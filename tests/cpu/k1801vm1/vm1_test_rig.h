#pragma once
// A K1801VM1 on 64 KiB of plain memory that records its bus accesses, with
// every trap vector v pointing at 0100000 + v and a PSW of 0.
#include <array>
#include <cstdio>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/k1801vm1/k1801vm1.h"
#include "framework/machine.h"

class TVM1Rig : public TMachine {
 public:
  static constexpr uint16_t Origin = 01000;
  static constexpr uint16_t Handlers = 0100000;

  TVM1Rig() {
    SetFrequency(3000000);
    Cpu = CreateDevice<TK1801VM1>("Processor");
    Cpu->OnReadByte.Bind<&TVM1Rig::ReadByte>(this);
    Cpu->OnWriteByte.Bind<&TVM1Rig::WriteByte>(this);
    Cpu->OnReadWord.Bind<&TVM1Rig::ReadWord>(this);
    Cpu->OnWriteWord.Bind<&TVM1Rig::WriteWord>(this);
    Cpu->OnPriorityLowered.Bind<&TVM1Rig::PriorityLowered>(this);
    Cpu->OnResetInstruction.Bind<&TVM1Rig::ResetInstruction>(this);
    Cpu->OnFetch.Bind<&TVM1Rig::Fetch>(this);
    Reset();
    for (uint16_t v = 04; v < 0400; v = static_cast<uint16_t>(v + 4)) SetWord(v, static_cast<uint16_t>(Handlers + v));
    Cpu->SetPSW(0);
    Lowered = 0;
    Cpu->SetSP(0700);
    Cpu->SetPC(Origin);
  }
  const char* ClassName() const override { return "TVM1Rig"; }

  // Places words at the origin (or an address) and clears the access log.
  void Program(std::initializer_list<uint16_t> words, uint16_t address = Origin) {
    for (uint16_t w : words) {
      SetWord(address, w);
      address = static_cast<uint16_t>(address + 2);
    }
    Log.clear();
  }
  uint16_t Word(uint16_t address) const { return static_cast<uint16_t>(Memory[address] | Memory[address + 1u] << 8); }
  void SetWord(uint16_t address, uint16_t value) {
    Memory[address] = static_cast<uint8_t>(value);
    Memory[address + 1u] = static_cast<uint8_t>(value >> 8);
  }
  // One instruction, or one trap or interrupt entry; returns its tacts.
  int32_t Step() {
    int32_t before = Cpu->LocalTacts;
    Cpu->Execute(before + 1);
    return Cpu->LocalTacts - before;
  }
  // Steps until a trap has been entered (an instruction of 0 tacts and its trap share a step).
  void RunToHandler() {
    for (int i = 0; i < 4 && Cpu->GetPC() < Handlers; ++i) Step();
  }
  uint16_t Flags() const { return static_cast<uint16_t>(Cpu->GetPSW() & 017); }

  TK1801VM1* Cpu;
  std::array<uint8_t, 0x10001> Memory{};
  std::vector<std::string> Log;  // "rw 1000", "wb 1001", ... (octal addresses)
  int Lowered = 0;
  int Resets = 0;
  uint16_t RequestAtFetch = 0;  // a vectored request the next fetch raises
  int SupplyAtFetch = -1;       // an instruction word the next fetch supplies

 private:
  void Note(const char* kind, uint16_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %o", kind, address);
    Log.push_back(text);
  }
  uint8_t ReadByte(uint16_t address) {
    Note("rb", address);
    return Memory[address];
  }
  void WriteByte(uint16_t address, uint8_t value) {
    Note("wb", address);
    Memory[address] = value;
  }
  uint16_t ReadWord(uint16_t address) {
    Note("rw", address);
    return Word(address);
  }
  void WriteWord(uint16_t address, uint16_t value) {
    Note("ww", address);
    SetWord(address, value);
  }
  void PriorityLowered() { ++Lowered; }
  bool Fetch(uint16_t& opcode) {
    if (RequestAtFetch) Cpu->RequestVectored(RequestAtFetch);
    RequestAtFetch = 0;
    if (SupplyAtFetch < 0) return false;
    opcode = static_cast<uint16_t>(SupplyAtFetch);
    SupplyAtFetch = -1;
    return true;
  }
  void ResetInstruction(uint16_t) { ++Resets; }
};
