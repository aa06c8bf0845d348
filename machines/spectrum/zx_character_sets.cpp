/*
 * Builds each glyph table once from the table AsciiGlyphTable returns, then patches it: the
 * Spectrum set swaps three codes, and the Profi set fills codes 80h-FFh from code page 866.
 */
#include "machines/spectrum/zx_character_sets.h"

#include <array>
#include <string_view>

namespace {

// Code page 866, codes 80h-FFh; "" where the Profi's font draws something else.
constexpr std::array<std::string_view, 128> Cp866Upper = {
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Й", "К", "Л", "М", "Н", "О", "П",
    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
    "а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "",  "",  "",  "",  "",
    "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
    "",  "",  "",  "",  "",  "",  "",  "",  "°", "∙", "·", "√", "№", "²", "■", "",
};

}  // namespace

const TGlyphTable& ZXGlyphTable() {
  // A function-local static, so the lambda runs on the first call and every later call returns the
  // same table.
  static const TGlyphTable table = [] {
    TGlyphTable t = AsciiGlyphTable(32, 96);
    // Indices are the code minus 32, because the table starts at code 32: 5Eh lands at index 62.
    t[0x5E - 32] = "↑";
    t[0x60 - 32] = "£";
    t[0x7F - 32] = "©";
    return t;
  }();
  return table;
}

const TGlyphTable& ProfiGlyphTable() {
  static const TGlyphTable table = [] {
    TGlyphTable t = AsciiGlyphTable(32, 224);
    // Code 80h lands at index 96 (80h - 32), so the 128 entries fill indices 96-223, including the
    // empty strings for the Profi's own pictures.
    for (size_t i = 0; i < Cp866Upper.size(); ++i) t[0x80 - 32 + i] = Cp866Upper[i];
    return t;
  }();
  return table;
}
