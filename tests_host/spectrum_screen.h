#pragma once
// The text on a Spectrum's screen, read cell by cell with the font the ROM
// prints with (the system variable CHARS points at it), so a test can tell
// what the program printed whichever 48K ROM runs it.
#include <array>
#include <string>
#include <vector>

#include "machines/spectrum/zx_snapshot.h"
#include "machines/spectrum/zx_spectrum48.h"

inline std::vector<std::string> SpectrumScreenLines(const TZXSpectrum48& machine) {
  const uint16_t chars = uint16_t(ZXPeek(machine, 0x5C36) | ZXPeek(machine, 0x5C37) << 8);
  std::vector<std::array<uint8_t, 8>> glyphs(96);
  for (int code = 32; code < 128; ++code)
    for (int line = 0; line < 8; ++line) glyphs[size_t(code - 32)][size_t(line)] = ZXPeek(machine, uint16_t(chars + code * 8 + line));
  std::vector<std::string> lines;
  for (int row = 0; row < 24; ++row) {
    std::string text;
    for (int column = 0; column < 32; ++column) {
      std::array<uint8_t, 8> cell{};
      for (int line = 0; line < 8; ++line)
        cell[size_t(line)] = ZXPeek(machine, uint16_t(0x4000 | (row & 0x18) << 8 | line << 8 | (row & 7) << 5 | column));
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

inline bool SpectrumScreenShows(const TZXSpectrum48& machine, const std::string& wanted) {
  for (const std::string& line : SpectrumScreenLines(machine))
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}
