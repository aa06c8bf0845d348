/*
 * Turns one 8080 opcode and the two bytes after it into an instruction length and assembly text.
 * Each table row gives an opcode pattern with its operand fields cleared. The first row whose
 * pattern equals the opcode with those fields masked off wins. Its operands are pulled from the
 * opcode or the following bytes and printed into the row's format. DisassemblyLineIntel8080 puts
 * the address and the raw bytes in front of that text.
 */
#include "cpu/i8080/disassembler_8080.h"

#include <cstdio>

#include "framework/text_util.h"

namespace {

enum class TOperandKind : uint8_t { None, Byte, Word, Name };

// A Name operand indexes Names with (opcode >> Shift) & Mask; Byte and Word operands ignore Shift
// and Mask and read the bytes after the opcode.
struct TOperand {
  TOperandKind Kind = TOperandKind::None;
  uint8_t Shift = 0;
  uint8_t Mask = 0;
  const char* const* Names = nullptr;
};

struct TOpcodeRow {
  uint8_t Pattern;
  int32_t Length;  // 0 ends the table
  const char* Format;
  TOperand First;
  TOperand Second;
};

// Index 6 is M, the memory byte that HL points to in 8080 notation.
const char* const Registers[] = {"B", "C", "D", "E", "H", "L", "M", "A"};
const char* const Pairs[] = {"B", "D", "H", "SP"};
const char* const StackPairs[] = {"B", "D", "H", "PSW"};
const char* const Conditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
const char* const Restarts[] = {"0", "1", "2", "3", "4", "5", "6", "7"};

constexpr TOperand Byte{TOperandKind::Byte};
constexpr TOperand Word{TOperandKind::Word};
constexpr TOperand RegisterHigh{TOperandKind::Name, 3, 7, Registers};  // bits 5..3
constexpr TOperand RegisterLow{TOperandKind::Name, 0, 7, Registers};   // bits 2..0
constexpr TOperand Pair{TOperandKind::Name, 4, 3, Pairs};              // bits 5..4
constexpr TOperand PairBit4{TOperandKind::Name, 4, 1, Pairs};          // bit 4
constexpr TOperand StackPair{TOperandKind::Name, 4, 3, StackPairs};
constexpr TOperand Condition{TOperandKind::Name, 3, 7, Conditions};
// RST has its number in bits 5..3, the same field the condition codes use.
constexpr TOperand Restart{TOperandKind::Name, 3, 7, Restarts};

// Searched in order: HLT must come before the MOV row that would cover it.
const TOpcodeRow OpcodeTable[] = {
    {0x76, 1, "HLT", {}, {}},
    {0x06, 2, "MVI %s, %.2X", RegisterHigh, Byte},
    {0xC3, 3, "JMP %.4X", Word, {}},
    {0x40, 1, "MOV %s, %s", RegisterHigh, RegisterLow},
    {0x01, 3, "LXI %s, %.4X", Pair, Word},
    {0x32, 3, "STA %.4X", Word, {}},
    {0x3A, 3, "LDA %.4X", Word, {}},
    {0x2A, 3, "LHLD %.4X", Word, {}},
    {0x22, 3, "SHLD %.4X", Word, {}},
    {0x0A, 1, "LDAX %s", PairBit4, {}},
    {0x02, 1, "STAX %s", PairBit4, {}},
    {0xEB, 1, "XCHG", {}, {}},
    {0xF9, 1, "SPHL", {}, {}},
    {0xE3, 1, "XTHL", {}, {}},
    {0xC5, 1, "PUSH %s", StackPair, {}},
    {0xC1, 1, "POP %s", StackPair, {}},
    {0xDB, 2, "IN %.2X", Byte, {}},
    {0xD3, 2, "OUT %.2X", Byte, {}},
    {0x03, 1, "INX %s", Pair, {}},
    {0x0B, 1, "DCX %s", Pair, {}},
    {0x04, 1, "INR %s", RegisterHigh, {}},
    {0x05, 1, "DCR %s", RegisterHigh, {}},
    {0x09, 1, "DAD %s", Pair, {}},
    {0x2F, 1, "CMA", {}, {}},
    {0x07, 1, "RLC", {}, {}},
    {0x0F, 1, "RRC", {}, {}},
    {0x17, 1, "RAL", {}, {}},
    {0x1F, 1, "RAR", {}, {}},
    {0xFB, 1, "EI", {}, {}},
    {0xF3, 1, "DI", {}, {}},
    {0x00, 1, "NOP", {}, {}},
    {0x37, 1, "STC", {}, {}},
    {0x3F, 1, "CMC", {}, {}},
    {0xE9, 1, "PCHL", {}, {}},
    {0x27, 1, "DAA", {}, {}},
    {0xCD, 3, "CALL %.4X", Word, {}},
    {0xC9, 1, "RET", {}, {}},
    {0xC7, 1, "RST %s", Restart, {}},
    {0xC0, 1, "R%s", Condition, {}},
    {0xC2, 3, "J%s %.4X", Condition, Word},
    {0xC4, 3, "C%s %.4X", Condition, Word},
    {0x80, 1, "ADD %s", RegisterLow, {}},
    {0xC6, 2, "ADI %.2X", Byte, {}},
    {0x88, 1, "ADC %s", RegisterLow, {}},
    {0xCE, 2, "ACI %.2X", Byte, {}},
    {0x90, 1, "SUB %s", RegisterLow, {}},
    {0xD6, 2, "SUI %.2X", Byte, {}},
    {0x98, 1, "SBB %s", RegisterLow, {}},
    {0xDE, 2, "SBI %.2X", Byte, {}},
    {0xA0, 1, "ANA %s", RegisterLow, {}},
    {0xE6, 2, "ANI %.2X", Byte, {}},
    {0xA8, 1, "XRA %s", RegisterLow, {}},
    {0xEE, 2, "XRI %.2X", Byte, {}},
    {0xB0, 1, "ORA %s", RegisterLow, {}},
    {0xF6, 2, "ORI %.2X", Byte, {}},
    {0xB8, 1, "CMP %s", RegisterLow, {}},
    {0xFE, 2, "CPI %.2X", Byte, {}},
    {0x00, 1, "NOP", {}, {}},
    {0x00, 0, "", {}, {}},
};

// For MOV the fields are 0x38 | 0x07 = 0x3F, so opcode 0x78 matches pattern 0x40 and prints MOV A,
// B.
int FieldMask(const TOperand& operand) { return operand.Mask << operand.Shift; }

struct TOperandValue {
  std::string Text;
  uint32_t Number = 0;
};

TOperandValue OperandValue(const TOperand& operand, uint8_t opcode, uint8_t next, uint8_t after) {
  switch (operand.Kind) {
    case TOperandKind::Byte: return {{}, next};
    // Little-endian: next 0x34 and after 0x12 give 0x1234.
    case TOperandKind::Word: return {{}, static_cast<uint32_t>(after << 8 | next)};
    case TOperandKind::Name: return {operand.Names[(opcode >> operand.Shift) & operand.Mask], 0};
    case TOperandKind::None: break;
  }
  return {};
}

// printf-style formatting limited to what the table uses: "%s" takes the next
// operand's text, "%.2X" / "%.4X" its number.
std::string FormatOperands(const char* format, const TOperandValue* values, int count) {
  std::string text;
  int next = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    // start keeps the '%', so the whole conversion, such as %.4X, can be handed to snprintf;
    // digits and dots in between are skipped.
    const char* start = p++;
    while (*p && (*p == '.' || (*p >= '0' && *p <= '9'))) ++p;
    // A '%' at the end of the format prints nothing.
    if (!*p) break;
    // Each conversion takes the next operand in order; one beyond the supplied operands prints
    // empty text or 0.
    const TOperandValue& value = next < count ? values[next] : TOperandValue{};
    ++next;
    if (*p == 's') {
      text += value.Text;
    } else {
      // 16 bytes hold the widest result, eight hex digits and the terminator.
      char buffer[16];
      std::string conversion(start, p + 1);
      std::snprintf(buffer, sizeof buffer, conversion.c_str(), value.Number);
      text += buffer;
    }
  }
  return text;
}

}  // namespace

TMnemonic DisassembleIntel8080(uint8_t opcode, uint8_t next, uint8_t after) {
  TMnemonic result;
  // The sentinel row, with Length 0, ends the search.
  for (const TOpcodeRow* row = OpcodeTable; row->Length != 0; ++row) {
    int fields = FieldMask(row->First) | FieldMask(row->Second);
    if ((opcode & ~fields) != row->Pattern) continue;
    TOperandValue values[2] = {OperandValue(row->First, opcode, next, after),
                               OperandValue(row->Second, opcode, next, after)};
    result.Length = row->Length;
    result.Text = FormatOperands(row->Format, values, 2);
    return result;
  }
  // The undocumented opcodes show as data bytes.
  result.Length = 1;
  // Opcodes that no row matches, such as 0x08, become a one-byte DB line with the opcode in hex.
  result.Text = "DB " + IntToHex(opcode, 2);
  return result;
}

std::string DisassemblyLineIntel8080(const uint8_t* block, uint32_t size, uint32_t address, int32_t& length) {
  length = 1;
  // A null block or an address past its end gives empty text with length 1.
  if (!block || address >= size) return {};
  uint8_t opcode = block[address];
  // Operand bytes wrap to the block's start: at the last address of a 65 536-byte block, next is
  // read from address 0.
  uint8_t next = block[(address + 1) % size];
  uint8_t after = block[(address + 2) % size];
  TMnemonic mnemonic = DisassembleIntel8080(opcode, next, after);
  length = mnemonic.Length;
  std::string line = "$" + IntToHex(address, 4) + ": " + IntToHex(opcode, 2);
  // Bytes the instruction doesn't use print as three spaces, the width of a '.XX' group, so the
  // mnemonics line up.
  line += mnemonic.Length >= 2 ? "." + IntToHex(next, 2) : "   ";
  line += mnemonic.Length == 3 ? "." + IntToHex(after, 2) : "   ";
  return line + "   " + mnemonic.Text;
}
