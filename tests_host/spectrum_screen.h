#pragma once
// The text on a Spectrum's screen, read cell by cell with the font the ROM
// prints with (the system variable CHARS points at it), so a test can tell
// what the program printed whichever 48K ROM runs it. (Until the machine
// reads its own screen text.)
#include <array>
#include <string>
#include <vector>

#include "cpu/z80/zilog80.h"
#include "machines/spectrum/zx_spectrum48.h"

inline std::vector<std::string> SpectrumScreenLines(TZXSpectrum48& machine) {
  // As the processor sees memory: the font lies in the ROM.
  auto peek = [&machine](int address) { return machine.Processor()->OnReadMemory(uint16_t(address)); };
  // A program that never set the system variables draws with the ROM's font at 3D00h.
  uint16_t chars = uint16_t(peek(0x5C36) | peek(0x5C37) << 8);
  if (chars == 0) chars = 0x3C00;
  std::vector<std::array<uint8_t, 8>> glyphs(96);
  for (int code = 32; code < 128; ++code)
    for (int line = 0; line < 8; ++line) glyphs[size_t(code - 32)][size_t(line)] = peek(chars + code * 8 + line);
  std::vector<std::string> lines;
  for (int row = 0; row < 24; ++row) {
    std::string text;
    for (int column = 0; column < 32; ++column) {
      std::array<uint8_t, 8> cell{};
      for (int line = 0; line < 8; ++line)
        cell[size_t(line)] = peek(0x4000 | (row & 0x18) << 8 | line << 8 | (row & 7) << 5 | column);
      char shown = '?';
      for (int code = 32; code < 128 && shown == '?'; ++code) {
        std::array<uint8_t, 8> inverse = glyphs[size_t(code - 32)];
        for (uint8_t& byte : inverse) byte = uint8_t(~byte);
        if (cell == glyphs[size_t(code - 32)] || cell == inverse) shown = char(code);
      }
      text += shown;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

// Whether the screen shows the text in a row, drawn with the ROM's font or
// with a font of the program's own somewhere in memory (a table of eight
// bytes a character, indexed by the character's code).
inline bool SpectrumScreenShows(TZXSpectrum48& machine, const std::string& wanted) {
  for (const std::string& line : SpectrumScreenLines(machine))
    if (line.find(wanted) != std::string::npos) return true;
  auto peek = [&machine](int address) { return machine.Processor()->OnReadMemory(uint16_t(address)); };
  auto cell = [&peek](int row, int column) {
    std::array<uint8_t, 8> bytes{};
    for (int line = 0; line < 8; ++line)
      bytes[size_t(line)] = peek(0x4000 | (row & 0x18) << 8 | line << 8 | (row & 7) << 5 | column);
    return bytes;
  };
  const std::array<uint8_t, 8> blank{};
  const size_t first = wanted.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  for (int row = 0; row < 24; ++row)
    for (int start = 0; start + int(wanted.size()) <= 32; ++start) {
      bool shape = true;  // blanks where the text has blanks, ink elsewhere
      for (size_t i = 0; i < wanted.size() && shape; ++i) shape = (cell(row, start + int(i)) == blank) == (wanted[i] == ' ');
      if (!shape) continue;
      const std::array<uint8_t, 8> lead = cell(row, start + int(first));
      for (int address = 0; address + 8 <= 0x10000; ++address) {
        bool same = true;
        for (int line = 0; line < 8 && same; ++line) same = peek(address + line) == lead[size_t(line)];
        if (!same) continue;
        const int base = address - 8 * uint8_t(wanted[first]);
        bool all = true;
        for (size_t i = 0; i < wanted.size() && all; ++i) {
          if (wanted[i] == ' ') continue;
          const std::array<uint8_t, 8> drawn = cell(row, start + int(i));
          for (int line = 0; line < 8 && all; ++line) all = peek(base + 8 * uint8_t(wanted[i]) + line) == drawn[size_t(line)];
        }
        if (all) return true;
      }
    }
  return false;
}
