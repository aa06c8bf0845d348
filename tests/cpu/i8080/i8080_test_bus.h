#pragma once
// A processor on a flat 64 KiB bus without port hooks, for instruction tests.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "cpu/i8080/intel8080.h"

struct TIntel8080TestBus {
  TIntel8080TestBus() {
    Cpu.OnReadByte.Bind<&TIntel8080TestBus::Read>(this);
    Cpu.OnWriteByte.Bind<&TIntel8080TestBus::Write>(this);
    Cpu.Reset();
  }
  uint8_t Read(uint16_t address) { return Memory[address]; }
  void Write(uint16_t address, uint8_t value) { Memory[address] = value; }

  void Poke(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Memory[address++] = b;
  }
  // Runs exactly one instruction (every instruction takes at least one tact)
  // and returns its tacts.
  int32_t Step() {
    int32_t before = Cpu.LocalTacts;
    Cpu.Execute(before + 1);
    return Cpu.LocalTacts - before;
  }
  uint16_t PeekWord(uint16_t address) const {
    return static_cast<uint16_t>(Memory[address] | Memory[uint16_t(address + 1)] << 8);
  }

  std::vector<uint8_t> Memory = std::vector<uint8_t>(0x10000);
  TIntel8080 Cpu{nullptr, "Processor"};
};
