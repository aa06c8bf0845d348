// The screen as text: the video matrix's screen codes in the order of the
// character ROM's two sets, the graphics as the nearest Unicode characters
// (box drawing, block elements and the symbols for legacy computing).
#include <array>

#include "machines/c64/commodore64.h"
#include "machines/c64/vic.h"

namespace {

// Screen codes 00h-7Fh; 80h-FFh are the same characters reversed.
// clang-format off
constexpr std::array<char32_t, 128> UpperCaseSet = {
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'£', U']', U'↑', U'←',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'─', U'♠', U'\U0001FB72', U'\U0001FB78', U'\U0001FB77', U'\U0001FB76', U'\U0001FB7A', U'\U0001FB71',
    U'\U0001FB74', U'╮', U'╰', U'╯', U'\U0001FB7C', U'╲', U'╱', U'\U0001FB7D',
    U'\U0001FB7E', U'●', U'\U0001FB7B', U'♥', U'\U0001FB70', U'╭', U'╳', U'○',
    U'♣', U'\U0001FB75', U'♦', U'┼', U'\U0001FB8C', U'│', U'π', U'◥',
    U' ', U'▌', U'▄', U'▔', U'▁', U'▏', U'▒', U'▕', U'\U0001FB8F', U'◤', U'\U0001FB87', U'├', U'▗', U'└', U'┐', U'▂',
    U'┌', U'┴', U'┬', U'┤', U'▎', U'▍', U'\U0001FB88', U'\U0001FB82', U'\U0001FB83', U'▃', U'\U0001FB7F', U'▖', U'▝', U'┘', U'▘', U'▚',
};
// The lower-case set differs in 01h-1Ah (small letters), 41h-5Ah (capitals)
// and a few graphics.
constexpr std::array<char32_t, 128> LowerCaseSet = [] {
  std::array<char32_t, 128> set = UpperCaseSet;
  for (int i = 1; i <= 26; ++i) {
    set[i] = U'a' + (i - 1);
    set[0x40 + i] = U'A' + (i - 1);
  }
  set[0x5E] = U'\U0001FB95';  // checkerboard
  set[0x5F] = U'\U0001FB98';  // diagonal stripes
  set[0x69] = U'\U0001FB99';
  set[0x7A] = U'✓';
  return set;
}();
// clang-format on

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr int32_t Rows = 25, Columns = 40;

}  // namespace

std::vector<std::string> TCommodore64::ScreenText() {
  const TVIC& vic = *Vic;
  // Only the text mode shows characters; a blanked screen shows none.
  if (vic.DisplayMode != 0) return {};
  std::vector<std::string> lines(Rows);
  if (!vic.DisplayEnabled) return lines;
  const std::array<char32_t, 128>& set = vic.LowerCaseSet() ? LowerCaseSet : UpperCaseSet;
  for (int32_t row = 0; row < Rows; ++row) {
    std::string& line = lines[static_cast<size_t>(row)];
    for (int32_t column = 0; column < Columns; ++column) {
      const uint8_t code = vic.ReadVideoMemory(static_cast<uint16_t>(vic.Video + row * Columns + column));
      AppendUtf8(line, set[code & 0x7F]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  return lines;
}
