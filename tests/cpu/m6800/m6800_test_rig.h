#pragma once
// A bare 6800 on 64 KiB of RAM: a program at 1000h, the stack at 2000h and
// the vectors IRQ = 4000h, SWI = 5000h, RESET = 1000h.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "cpu/m6800/motorola6800.h"
#include "framework/machine.h"

class TM6800Rig : public TMachine {
 public:
  static constexpr uint16_t Origin = 0x1000, Stack = 0x2000;

  explicit TM6800Rig(std::initializer_list<uint8_t> program = {}) {
    Cpu = CreateDevice<TMotorola6800>("Processor");
    Cpu->OnReadMemory.Bind<&TM6800Rig::Read>(this);
    Cpu->OnWriteMemory.Bind<&TM6800Rig::Write>(this);
    Load({0x40, 0x00, 0x50, 0x00, 0x00, 0x00, 0x10, 0x00}, 0xFFF8);
    Cpu->Reset();
    Load(program, Origin);
    Cpu->SP = Stack;
  }
  const char* ClassName() const override { return "TM6800Rig"; }

  void Load(std::initializer_list<uint8_t> bytes, uint16_t address) {
    for (uint8_t b : bytes) Memory[address++] = b;
  }
  uint8_t Read(uint16_t address) { return Memory[address]; }
  void Write(uint16_t address, uint8_t value) { Memory[address] = value; }

  TMotorola6800* Cpu;
  std::array<uint8_t, 0x10000> Memory{};
};
