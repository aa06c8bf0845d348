#include "machines/shared/rk_screen_text.h"

#include <array>

#include "chips/memory/memory.h"

namespace {

// 00h-1Fh: the block graphics of the character generators (bit 0 the upper
// left quarter, bit 1 the upper right, bit 2 the lower right, bit 4 the lower
// left) and a few signs; codes with an empty glyph show as a blank.
constexpr std::array<std::string_view, 32> GraphicCodes = {
    " ", "▘", "▝", "▀", "▗", "▚", "▐", "▜", " ", "♣", " ", "↑", " ", " ", "♦", "↓",
    "▖", "▌", "▞", "▛", "▄", "▙", "▟", "█", " ", " ", " ", "│", "─", "┼", "♥", " ",
};

// 60h-7Eh in KOI-7 N2.
constexpr std::array<std::string_view, 31> CyrillicCodes = {
    "Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й", "К", "Л", "М", "Н", "О",
    "П", "Я", "Р", "С", "Т", "У", "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч",
};

constexpr std::string_view Printable =
    " !\"#¤%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

// Printable as one entry per code (the currency sign takes two bytes).
std::array<std::string_view, 64> PrintableCodes() {
  std::array<std::string_view, 64> codes{};
  size_t at = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const size_t length = (static_cast<uint8_t>(Printable[at]) & 0x80) ? 2 : 1;
    codes[i] = Printable.substr(at, length);
    at += length;
  }
  return codes;
}

}  // namespace

std::string_view RKCharacter(uint8_t code) {
  static const std::array<std::string_view, 64> printable = PrintableCodes();
  if (code < 0x20) return GraphicCodes[code];
  if (code < 0x60) return printable[code - 0x20];
  if (code < 0x7F) return CyrillicCodes[code - 0x60];
  if (code == 0x7F) return "█";
  return " ";
}

std::vector<std::string> RKScreenText(const TMemory& memory, int32_t start, int32_t count, int32_t columns,
                                      int32_t rows) {
  std::vector<std::string> lines;
  const int32_t size = memory.Size();
  if (size <= 0 || columns <= 0 || rows <= 0) return lines;
  int32_t offset = start % size;
  if (offset < 0) offset += size;
  int32_t cell = 0;
  for (int32_t row = 0; row < rows; ++row) {
    std::string line;
    for (int32_t column = 0; column < columns; ++column, ++cell) {
      if (cell < count) {
        line += RKCharacter(memory.GetByte(offset));
        if (++offset == size) offset = 0;
      } else {
        line += ' ';
      }
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}
