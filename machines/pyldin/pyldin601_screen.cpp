// The picture from the mode byte at E629h and the register copy: a text
// screen through the font, or graphics at one, two or four bits per pixel;
// and the screen read back as text.
#include <algorithm>
#include <array>
#include <cstring>

#include "machines/pyldin/pyldin601.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/glyph_recogniser.h"

namespace {

// Bit 5 of the mode byte picks graphics over text, bits 1-2 give the graphics depth and bits 3-4
// the four-colour palette.
constexpr uint16_t ModeByte = 0xE629;
constexpr int32_t TextColumns = 42, TextRows = 29, GraphicsColumns = 48, GraphicsRows = 28;

// The four palettes of two-bit graphics, chosen by mode bits 3-4.
constexpr uint8_t FourColourPalettes[4][4] = {
    {0, 2, 4, 14},
    {0, 3, 5, 15},
    {0, 10, 12, 14},
    {0, 11, 13, 15},
};

// A register value below 5 counts as unset and gives the fallback; any other value is capped at
// most. Both limits are the default here, so VRegs[1] = 40 gives 40 columns, while 3 or 60 give
// 42.
int32_t Dimension(uint8_t value, int32_t fallback, int32_t most) {
  return value < 5 ? fallback : std::min<int32_t>(value, most);
}

// The font is indexed by the code rotated one bit left, so code 80h takes glyph 01h and code 01h
// takes glyph 02h. Drawing and the recogniser table must rotate alike.
uint8_t RotateLeft(uint8_t code) { return static_cast<uint8_t>(code << 1 | code >> 7); }

// Text after the video address: past FFFEh it carries on at F000h.
uint16_t NextTextAddress(uint16_t address) { return address >= 0xFFFE ? 0xF000 : static_cast<uint16_t>(address + 1); }

// The character set: ASCII, the Cyrillic alphabet in 80h-BFh, box drawing
// and blocks above.
// clang-format off
const char* const UpperHalf[128] = {
    "А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Й", "К", "Л", "М", "Н", "О", "П",
    "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
    "а", "б", "в", "г", "д", "е", "ж", "з", "и", "й", "к", "л", "м", "н", "о", "п",
    "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
    "└", "┴", "┬", "├", "─", "┼", "╣", "║", "╚", "╔", "╩", "╦", "╠", "═", "╬", "┐",
    "░", "▒", "▓", "│", "┤", "?", "?", "┐", "╗", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "?", "?", "Г", "π", "Σ", "σ", "µ", "?", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "□",
};
// clang-format on

std::string CharacterText(uint8_t code) {
  // Code 0 reads as a space; any other control code, and 7Fh, reads as "?".
  if (code >= 0x80) return UpperHalf[code - 0x80];
  if (code >= 0x20 && code < 0x7F) return std::string(1, static_cast<char>(code));
  return code == 0 ? " " : "?";
}

}  // namespace

void TPyldin601::DrawPicture() {
  const uint8_t mode = RamBytes[ModeByte];
  if (mode & 0x20)
    DrawGraphics(mode);
  else
    DrawText();
}

void TPyldin601::DrawText() {
  // Register 1 gives the columns and register 6 the rows, each capped at the text default.
  const int32_t columns = Dimension(VRegs[1], TextColumns, TextColumns);
  const int32_t rows = Dimension(VRegs[6], TextRows, TextRows);
  TEmSurface& surface = *Display()->MainSurface();
  if (surface.Width() != columns * 8 || surface.Height() != rows * 8) surface.SetSize(columns * 8, rows * 8, 8);
  // DrawnCells holds what each cell last showed, with -1 meaning nothing. A new grid size refills
  // it, so every cell is drawn again.
  if (DrawnCells.size() != size_t(columns * rows)) DrawnCells.assign(size_t(columns * rows), -1);

  // Registers 12-13 give the start address and 14-15 the cursor, high byte first. With
  // HardwareError set, the cursor is taken two bytes earlier.
  const uint16_t start = static_cast<uint16_t>(VRegs[12] << 8 | VRegs[13]);
  const uint16_t cursor = static_cast<uint16_t>((VRegs[14] << 8 | VRegs[15]) - (HardwareError ? 2 : 0));
  // The cursor's first and last pixel lines come from the low five bits of registers 10 and 11.
  // The last line is capped at 7 so the cursor stays in its cell: 6 and 7 draw the bottom two
  // lines.
  const int32_t first = VRegs[10] & 31, last = std::min(VRegs[11] & 31, 7);
  // Once CurBlink passes 16, a cursor with bit 5 or 6 of register 10 set is hidden. Exactly 20h in
  // register 10 hides it always.
  const bool blinkOff = CurBlink > 16 && (VRegs[10] & 0x60) != 0;
  const bool cursorShown = last >= first && VRegs[10] != 0x20 && !blinkOff;

  uint16_t address = start;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const uint8_t code = RamBytes[address];
      const bool with_cursor = cursorShown && address == cursor;
      // The cache key packs the code in bits 0-7, a cursor flag in bit 8, the first line from bit
      // 9 and the last from bit 14. A cursor move or shape change therefore redraws the cell, and
      // unchanged cells are skipped.
      const int32_t shown = code | (with_cursor ? 256 | first << 9 | last << 14 : 0);
      address = NextTextAddress(address);
      int32_t& drawn = DrawnCells[size_t(row * columns + column)];
      if (drawn == shown) continue;
      drawn = shown;
      // A glyph is 64 bytes, eight rows of eight one-byte pixels, copied straight into the scan
      // lines.
      const uint8_t* glyph = &Glyphs[static_cast<size_t>(RotateLeft(code) * 64)];
      for (int32_t y = 0; y < 8; ++y) std::memcpy(surface.ScanLine(row * 8 + y) + column * 8, glyph + y * 8, 8);
      if (with_cursor)
        for (int32_t y = first; y <= last; ++y) std::memset(surface.ScanLine(row * 8 + y) + column * 8, Ink, 8);
    }
}

// Eight bytes per 8 x 8 cell, one per pixel row; addresses wrap within the
// 64 KiB memory.
void TPyldin601::DrawGraphics(uint8_t mode) {
  // Emptying the cache makes the next text frame refill it and redraw every cell.
  DrawnCells.clear();
  const int32_t columns = Dimension(VRegs[1], GraphicsColumns, GraphicsColumns);
  const int32_t rows = Dimension(VRegs[6], GraphicsRows, GraphicsRows);
  TEmSurface& surface = *Display()->MainSurface();
  if (surface.Width() != columns * 8 || surface.Height() != rows * 8) surface.SetSize(columns * 8, rows * 8, 8);
  // Depth 0 is one bit per pixel in Ink. Depth 2 is two bits per palette colour, each pixel
  // doubled. Depth 3 is four bits per pixel as colour numbers. Depth 1 leaves the surface as it
  // was.
  const int32_t depth = (mode >> 1) & 3;
  if (depth == 1) return;
  const uint8_t* palette = FourColourPalettes[(mode >> 3) & 3];
  // The start is counted in 8-byte cells, so 0100h puts the first cell at 0800h. Cells follow one
  // another row by row.
  const uint32_t base = static_cast<uint32_t>(VRegs[12] << 8 | VRegs[13]) * 8;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const uint32_t cell = base + static_cast<uint32_t>(row * columns + column) * 8;
      for (int32_t y = 0; y < 8; ++y) {
        const uint8_t bits = RamBytes[(cell + static_cast<uint32_t>(y)) & 0xFFFF];
        uint8_t* out = surface.ScanLine(row * 8 + y) + column * 8;
        switch (depth) {
          case 0:
            for (int32_t x = 0; x < 8; ++x) out[x] = (bits >> (7 - x)) & 1 ? Ink : 0;
            break;
          case 2:
            // Pairs are taken high bits first, so bits 11 10 01 00 give palette entries 3, 2, 1, 0
            // from left to right.
            for (int32_t x = 0; x < 4; ++x) out[2 * x] = out[2 * x + 1] = palette[(bits >> (6 - 2 * x)) & 3];
            break;
          default:
            // The high nibble colours the left four pixels and the low nibble the right four.
            std::memset(out, bits >> 4, 4);
            std::memset(out + 4, bits & 15, 4);
            break;
        }
      }
    }
}

std::vector<std::string> TPyldin601::ScreenText() {
  const uint8_t mode = RamBytes[ModeByte];
  if (mode & 0x20) {
    // Graphics: one bit per pixel cells read against the font.
    if (((mode >> 1) & 3) != 0) return {};
    TGlyphRecogniser recogniser(8, 8);
    TGlyphTable table(256);
    for (int32_t code = 0; code < 256; ++code) {
      const std::string text = CharacterText(static_cast<uint8_t>(code));
      // The table is keyed by rotated code, like the font. Characters shown as "?" get an empty
      // entry rather than the text "?".
      table[RotateLeft(static_cast<uint8_t>(code))] = text == "?" ? "" : text;
    }
    recogniser.AddGlyphs(Font, table);
    // This reads whatever the last drawing left on the main surface.
    return recogniser.ReadSurface(*Display()->MainSurface(), {});
  }
  const int32_t columns = Dimension(VRegs[1], TextColumns, TextColumns);
  const int32_t rows = Dimension(VRegs[6], TextRows, TextRows);
  std::vector<std::string> lines(static_cast<size_t>(rows));
  // Memory is walked as in DrawText, so the text matches the cells drawn.
  uint16_t address = static_cast<uint16_t>(VRegs[12] << 8 | VRegs[13]);
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      lines[static_cast<size_t>(row)] += CharacterText(RamBytes[address]);
      address = NextTextAddress(address);
    }
  TrimScreenLines(lines);
  return lines;
}
