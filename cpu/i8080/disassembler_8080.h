#pragma once
// Table-driven 8080 disassembler producing Intel mnemonics.
#include <cstdint>
#include <string>

// One disassembled instruction. The 8080 disassembler fills only the length
// and the text; the other fields stay empty and 0.
struct TMnemonic {
  int32_t Length = 1;
  std::string Text;
  std::string ExtraText[2];
  int32_t ExtraValue[3] = {};
};

// The instruction made of the opcode and the two bytes that follow it.
TMnemonic DisassembleIntel8080(uint8_t opcode, uint8_t next, uint8_t after);

// A debugger line for the instruction at the address of a memory block:
// "$F800: C3.36.F8   JMP F836". Operands wrap at the end of the block; an
// address outside the block gives an empty line of length 1.
std::string DisassemblyLineIntel8080(const uint8_t* block, uint32_t size, uint32_t address, int32_t& length);
