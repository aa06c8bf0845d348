// The screen as text: the 32 x 30 tiles of the background on screen, read
// from the name tables at the scroll position the next frame starts from.
// A tile reads as the character of its number where that is printable
// ASCII (cartridges that keep their font at its character codes), else as
// a blank; a shared glyph recogniser can take over behind this call.
#include <string>
#include <vector>

#include "machines/nes/nes.h"
#include "machines/nes/nes_ppu.h"

namespace {
constexpr int Columns = 32, Rows = 30;

char TileCharacter(uint8_t tile) { return tile >= 0x20 && tile < 0x7F ? static_cast<char>(tile) : ' '; }
}  // namespace

std::vector<std::string> TNES::ScreenText() {
  const TNES_PPU& ppu = *Ppu;
  // Without the background the screen shows only the backdrop colour.
  if (!(ppu.PPU1 & 0x08)) return {};
  const uint16_t t = ppu.TempAddress;
  const int first_column = t & 0x1F;
  int first_row = (t >> 5) & 0x1F;
  if (first_row >= Rows) first_row = 0;
  const int table = (t >> 10) & 3;
  std::vector<std::string> lines;
  lines.reserve(Rows);
  for (int r = 0; r < Rows; ++r) {
    std::string line;
    for (int c = 0; c < Columns; ++c) {
      // Scrolling past a table's edge continues in the neighbouring one.
      int column = first_column + c, row = first_row + r, nt = table;
      if (column >= Columns) {
        column -= Columns;
        nt ^= 1;
      }
      if (row >= Rows) {
        row -= Rows;
        nt ^= 2;
      }
      line += TileCharacter(ppu.ReadVideo(static_cast<uint16_t>(0x2000 + nt * 0x400 + row * Columns + column)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(std::move(line));
  }
  return lines;
}
