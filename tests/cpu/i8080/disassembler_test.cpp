/*
 * Tests the 8080 disassembler through its two entry points. DisassemblyLineIntel8080 formats one
 * debugger line from a memory block at a given address and reports the instruction length through
 * its last argument. DisassembleIntel8080 turns three bytes into a TMnemonic. The first test
 * compares all 256 opcodes with a listing file, the second checks chosen mnemonics and lengths,
 * and the third checks operand reads that wrap past FFFFh and addresses outside the block.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cpu/i8080/disassembler_8080.h"

// Every opcode followed by 34h 12h, one debugger line each, against the
// reviewed listing in tests/data.
TEST(Intel8080Disassembler, AllOpcodesMatchTheListing) {
  std::vector<uint8_t> block;
  // Every opcode gets three bytes, so opcode n starts at offset n*3 (opcode 10h at 48), and 34h
  // 12h always follows it as operands.
  for (int opcode = 0; opcode < 256; ++opcode) block.insert(block.end(), {uint8_t(opcode), 0x34, 0x12});
  std::ifstream file(std::string(VARNIX_SOURCE_DIR) + "/tests/data/i8080_disassembly.txt");
  ASSERT_TRUE(file) << "tests/data/i8080_disassembly.txt";
  std::string expected;
  for (int opcode = 0; opcode < 256; ++opcode) {
    // The listing must hold at least 256 lines, one for each opcode in order.
    ASSERT_TRUE(std::getline(file, expected)) << "listing ends before opcode " << opcode;
    int32_t length = 0;
    // Each call reads from the same 768-byte block, starting at the opcode's own triple.
    std::string line = DisassemblyLineIntel8080(block.data(), uint32_t(block.size()), uint32_t(opcode * 3), length);
    EXPECT_EQ(line, expected);
    // The length comes from the byte field of the line itself. A dot at index 9 shows a second
    // byte and a dot at index 12 a third, so "$FFFF: C3.36.F8" gives 2 operand bytes and length 3,
    // while "$0002: 00         NOP" gives 0 and length 1.
    int operand_bytes = line[9] == '.' ? (line[12] == '.' ? 2 : 1) : 0;
    EXPECT_EQ(length, 1 + operand_bytes) << line;
  }
}

TEST(Intel8080Disassembler, Mnemonics) {
  struct Case {
    uint8_t Bytes[3];
    int32_t Length;
    const char* Text;
  } cases[] = {
      {{0x76, 0, 0}, 1, "HLT"},          {{0x01, 0x34, 0x12}, 3, "LXI B, 1234"},
      {{0x3A, 0x00, 0xF8}, 3, "LDA F800"}, {{0x0A, 0, 0}, 1, "LDAX B"},
      {{0x1A, 0, 0}, 1, "LDAX D"},       {{0x2A, 0xCD, 0xAB}, 3, "LHLD ABCD"},
      {{0xCB, 0x12, 0x34}, 1, "DB CB"},  {{0xE8, 0, 0}, 1, "RPE"},
      {{0xFF, 0, 0}, 1, "RST 7"},        {{0x36, 0x0A, 0}, 2, "MVI M, 0A"},
  };
  for (const auto& c : cases) {
    // Trailing bytes are passed for one-byte opcodes too, so the length must come from the opcode
    // alone, as with CBh, which reads as "DB CB" with length 1.
    TMnemonic m = DisassembleIntel8080(c.Bytes[0], c.Bytes[1], c.Bytes[2]);
    EXPECT_EQ(m.Text, c.Text);
    EXPECT_EQ(m.Length, c.Length) << c.Text;
    // No 8080 case fills either ExtraText entry or any ExtraValue.
    EXPECT_TRUE(m.ExtraText[0].empty() && m.ExtraText[1].empty());
    EXPECT_EQ(m.ExtraValue[0] | m.ExtraValue[1] | m.ExtraValue[2], 0);
  }
}

// The memory is a full 64 KiB, so address arithmetic can be checked at its wrap point.
TEST(Intel8080Disassembler, LineOperandsWrapAndOutsideAddresses) {
  std::vector<uint8_t> memory(0x10000);
  memory[0xFFFF] = 0xC3;
  memory[0x0000] = 0x36;
  memory[0x0001] = 0xF8;
  int32_t length = 0;
  // The JMP at FFFFh takes its operands from 0000h and 0001h, low byte first, which gives target
  // F836.
  EXPECT_EQ(DisassemblyLineIntel8080(memory.data(), 0x10000, 0xFFFF, length), "$FFFF: C3.36.F8   JMP F836");
  EXPECT_EQ(length, 3);
  // Address 9000h lies beyond the 8000h-byte block, so the line is empty and the length is 1.
  EXPECT_EQ(DisassemblyLineIntel8080(memory.data(), 0x8000, 0x9000, length), "");
  EXPECT_EQ(length, 1);
  // The bytes after the two operands are zero, so they read as NOP.
  EXPECT_EQ(DisassemblyLineIntel8080(memory.data(), 0x10000, 0x0002, length), "$0002: 00         NOP");
}
