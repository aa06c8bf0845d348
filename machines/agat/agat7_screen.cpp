// The picture of the six screen modes, the glyph surface made from the
// font, and the screen read back as text.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "chips/memory/memory.h"
#include "machines/agat/agat7.h"
#include "output/draw_device.h"
#include "output/em_surface.h"
#include "output/glyph_recogniser.h"

// The Agat-7's font holds KOI-7: graphics at 10h-1Fh, ASCII from 20h to
// 5Fh, Cyrillic capitals in the order of the Latin letters at 60h-7Fh (ю а
// б ц …); 80h-FFh repeat 00h-7Fh.
// clang-format off
const TAgat7::TCharacterTable TAgat7::Agat7Characters = {
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",  // 00h
    "─", "─", "┐", "│", "¶", "→", "▄", "↨", "↑", "↓", "→", "─", "│", "└", "─", "─",  // 10h
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // 20h
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // 30h
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // 40h
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 50h
    "Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й", "К", "Л", "М", "Н", "О",  // 60h
    "П", "Я", "Р", "С", "Т", "У", "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч", "Ъ",  // 70h
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",  // 80h
    "─", "─", "┐", "│", "¶", "→", "▄", "↨", "↑", "↓", "→", "─", "│", "└", "─", "─",  // 90h
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",  // A0h
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",  // B0h
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",  // C0h
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",  // D0h
    "Ю", "А", "Б", "Ц", "Д", "Е", "Ф", "Г", "Х", "И", "Й", "К", "Л", "М", "Н", "О",  // E0h
    "П", "Я", "Р", "С", "Т", "У", "Ж", "В", "Ь", "Ы", "З", "Ш", "Э", "Щ", "Ч", "Ъ",  // F0h
};
// clang-format on

namespace {

// A 16-colour nibble has its bits 0 and 2 exchanged to give the colour
// index: index = bit 3 x 8 + bit 0 x 4 + bit 1 x 2 + bit 2.
constexpr uint8_t NibbleColour(int nibble) {
  return static_cast<uint8_t>((nibble & 8) | (nibble & 1) << 2 | (nibble & 2) | (nibble & 4) >> 2);
}
constexpr std::array<uint8_t, 16> NibbleColours = [] {
  std::array<uint8_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = NibbleColour(i);
  return colours;
}();

constexpr int32_t Cell = 8;
constexpr uint8_t Ink = 15, Paper = 0;

}  // namespace

void TAgat7::BuildGlyphs() {
  // Character c is the cell at x = 8c: its rows are font bytes 8c .. 8c + 7.
  for (int32_t y = 0; y < Cell; ++y) {
    uint8_t* row = Glyphs->ScanLine(y);
    for (int32_t c = 0; c < 256; ++c) {
      const uint8_t bits = FontData[static_cast<size_t>(c * Cell + y)];
      for (int32_t x = 0; x < Cell; ++x) row[c * Cell + x] = (bits >> (7 - x)) & 1;
    }
  }
  Reader.reset();
  NarrowReader.reset();
  ShownMode = -1;
}

// Once per frame. An unchanged screen (the same mode, page, bytes and, for
// the text with attributes, blink phase) is not drawn again.
void TAgat7::DrawScreen() {
  if (--TextBlinkCount < 1) {
    TextBlinkCount = BlinkFrames;
    TextBlink = !TextBlink;
  }
  TEmSurface& surface = *Display()->MainSurface();
  const int32_t width = Mode == WideTextMode ? WideScreenWidth : ScreenWidth;
  if (surface.Width() != width || surface.Height() != ScreenHeight) {
    surface.SetSize(width, ScreenHeight, 8);
    ShownMode = -1;
  }
  const int32_t bytes = ScreenBytes(Mode);
  const uint8_t* video = RamData + std::clamp(Page, 0, RamBytes - bytes);
  const bool attributes = Mode != MonochromeMode && Mode != FourColourMode && Mode != SixteenColourMode &&
                          Mode != WideTextMode;
  const bool same_view = ShownMode == Mode && ShownPage == Page && (!attributes || ShownBlink == TextBlink) &&
                         Shown.size() == static_cast<size_t>(bytes);
  if (same_view && std::memcmp(Shown.data(), video, Shown.size()) == 0) return;
  // The graphics modes draw again only the bytes that changed (an animation
  // touches few); the text modes draw all their cells.
  const uint8_t* before = same_view ? Shown.data() : nullptr;
  switch (Mode) {
    case MonochromeMode: DrawMonochrome(video, before); break;
    case FourColourMode: DrawFourColours(video, before); break;
    case SixteenColourMode: DrawSixteenColours(video, before); break;
    case WideTextMode: DrawWideText(video); break;
    default: DrawColourText(video); break;
  }
  Shown.assign(video, video + bytes);
  ShownMode = Mode;
  ShownPage = Page;
  ShownBlink = TextBlink;
}

// Byte i: 8 pixels at x = (i mod 32) x 8 on line i div 32, bit 7 leftmost.
// The graphics modes skip the bytes equal in before (none when it is null).
void TAgat7::DrawMonochrome(const uint8_t* video, const uint8_t* before) {
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < 0x2000; ++i)
    if (!before || before[i] != video[i]) surface.PutPixels8((i & 31) * 8, i >> 5, Ink, Paper, video[i]);
}

// Two bits a pixel, bits 7-6 leftmost; the first 8 KiB hold the even lines,
// the second the odd ones.
void TAgat7::DrawFourColours(const uint8_t* video, const uint8_t* before) {
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < 0x4000; ++i) {
    const uint8_t b = video[i];
    if (before && before[i] == b) continue;
    const int32_t k = i & 0x1FFF;
    uint8_t* p = surface.ScanLine((k >> 6) * 2 + (i >> 13)) + (k & 63) * 4;
    p[0] = b >> 6;
    p[1] = (b >> 4) & 3;
    p[2] = (b >> 2) & 3;
    p[3] = b & 3;
  }
}

// Byte i covers two 2 x 2 blocks: the high nibble the left, the low the right.
void TAgat7::DrawSixteenColours(const uint8_t* video, const uint8_t* before) {
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < 0x2000; ++i) {
    if (before && before[i] == video[i]) continue;
    const uint8_t left = NibbleColours[video[i] >> 4], right = NibbleColours[video[i] & 15];
    const int32_t x = (i & 63) * 4, y = (i >> 6) * 2;
    for (int32_t line = 0; line < 2; ++line) {
      uint8_t* p = surface.ScanLine(y + line) + x;
      p[0] = p[1] = left;
      p[2] = p[3] = right;
    }
  }
}

// 32 x 32 cells of a code and an attribute byte. Attribute bits 4, 0, 1, 2
// give the colour (bit 4 the brightness); bit 5 draws the glyph in the
// colour on black, bit 3 does so in one blink phase only, otherwise the
// glyph is black on the colour.
void TAgat7::DrawColourText(const uint8_t* video) {
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < 1024; ++i) {
    const uint8_t code = video[2 * i], a = video[2 * i + 1];
    const uint8_t colour = static_cast<uint8_t>((a & 0x10) >> 1 | (a & 1) << 2 | (a & 2) | (a & 4) >> 2);
    const bool normal = (a & 0x20) || ((a & 0x08) && !TextBlink);
    surface.BlitGlyphColored(i & 31, i >> 5, normal ? Paper : colour, normal ? colour : Paper, *Glyphs, code, Cell,
                             Cell);
  }
}

void TAgat7::DrawWideText(const uint8_t* video) {
  TEmSurface& surface = *Display()->MainSurface();
  for (int32_t i = 0; i < 2048; ++i) surface.BlitGlyphColored(i & 63, i >> 6, Paper, Ink, *Glyphs, video[i], Cell, Cell);
}

std::vector<std::string> TAgat7::ScreenText() {
  const int32_t bytes = ScreenBytes(Mode);
  const uint8_t* video = RamData + std::clamp(Page, 0, RamBytes - bytes);
  std::vector<std::string> lines;
  auto text_cells = [&](int32_t columns, int32_t stride) {
    lines.assign(32, std::string());
    for (int32_t i = 0; i < columns * 32; ++i) lines[static_cast<size_t>(i / columns)] += (*Characters)[video[i * stride]];
  };
  if (Mode == WideTextMode) {
    text_cells(64, 1);
  } else if (Mode == TextMode || Mode == ColourTextMode) {
    text_cells(32, 2);
  } else {
    // The graphics modes show text only as drawn glyphs.
    if (!Reader) {
      Reader = std::make_unique<TGlyphRecogniser>(Cell, Cell);
      // Printable codes first, so that a glyph the graphics share reads as the character.
      for (int32_t n = 0; n < 256; ++n) {
        const int32_t code = (n + 0x20) & 0xFF;
        Reader->AddGlyph(FontData.data() + code * Cell, (*Characters)[code]);
      }
    }
    if (Mode == MonochromeMode) {
      lines = Reader->ReadCells(32, 32, [video](int32_t column, int32_t row, uint8_t* rows) {
        for (int32_t y = 0; y < Cell; ++y) rows[y] = video[(row * Cell + y) * 32 + column];
      });
      // Pictures with lettering drawn by the program itself read as that lettering.
      if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find('?') != std::string::npos; }))
        lines = ReadDrawnText(video);
    } else if (Mode == FourColourMode) {
      lines = Reader->ReadSurface(*Display()->MainSurface(), {.Columns = 32, .Rows = 32});
      // Lettering drawn in colour reads as on the monochrome screen: every
      // pixel not black is ink.
      if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.find('?') != std::string::npos; })) {
        std::vector<uint8_t> ink(0x2000);
        for (int32_t i = 0; i < 0x4000; ++i) {
          const uint8_t b = video[i];
          // Two bits a pixel, four pixels a byte; the second 8 KiB holds the odd lines.
          const int32_t line = (i & 0x1FFF) / 64 * 2 + (i >> 13), x = (i & 63) * 4;
          uint8_t bits = 0;
          for (int32_t p = 0; p < 4; ++p)
            if ((b >> (6 - 2 * p)) & 3) bits |= static_cast<uint8_t>(0x80 >> ((x + p) & 7));
          ink[static_cast<size_t>(line * 32 + (x >> 3))] |= bits;
        }
        lines = ReadDrawnText(ink.data());
      }
    } else {
      lines = Reader->ReadSurface(*Display()->MainSurface(), {.Columns = 16, .Rows = 16, .PixelWidth = 2, .PixelHeight = 2});
    }
  }
  TrimScreenLines(lines);
  return lines;
}

// Programs letter their pictures with the font's own glyphs at a pitch of
// six pixels (the glyphs' blank right-hand columns left out) on any line.
// Each pixel line and each of the six phases is read as a line of cells;
// the lines with the most letters win, none closer than a glyph's height
// to a better one, in the order they stand on the screen.
std::vector<std::string> TAgat7::ReadDrawnText(const uint8_t* video) {
  constexpr int32_t Pitch = 6, Columns = ScreenWidth / Pitch, MinLetters = 4;
  if (!NarrowReader) {
    NarrowReader = std::make_unique<TGlyphRecogniser>(Pitch, Cell);
    for (int32_t n = 0; n < 256; ++n) {
      const int32_t code = (n + 0x20) & 0xFF;
      uint8_t rows[Cell];
      for (int32_t y = 0; y < Cell; ++y) rows[y] = static_cast<uint8_t>(FontData[static_cast<size_t>(code * Cell + y)] << 1);
      NarrowReader->AddGlyph(rows, (*Characters)[code]);
    }
  }
  struct TFound {
    int32_t Top, Letters;
    std::string Text;
  };
  std::vector<TFound> found;
  for (int32_t top = 0; top + Cell <= ScreenHeight; ++top)
    for (int32_t phase = 0; phase < Pitch; ++phase) {
      std::vector<std::string> line =
          NarrowReader->ReadCells(Columns, 1, [&](int32_t column, int32_t, uint8_t* rows) {
            const int32_t x = phase + column * Pitch;
            for (int32_t y = 0; y < Cell; ++y) {
              const uint8_t* p = video + (top + y) * 32;
              const uint32_t pair = static_cast<uint32_t>(p[x >> 3] << 8 | ((x >> 3) < 31 ? p[(x >> 3) + 1] : 0));
              rows[y] = static_cast<uint8_t>(pair << (x & 7) >> 8) & 0xFC;
            }
          });
      // Cells that match no glyph are picture, not lettering: they read blank.
      std::string& text = line.front();
      int32_t letters = 0, unknown = 0;
      for (char& c : text) {
        if (c == '?') {
          ++unknown;
          c = ' ';
        } else if (c != ' ' && (static_cast<uint8_t>(c) & 0xC0) != 0x80) {
          ++letters;
        }
      }
      if (letters >= MinLetters && unknown <= letters * 2) found.push_back({top, letters, text});
    }
  std::stable_sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return a.Letters > b.Letters; });
  std::vector<const TFound*> chosen;
  for (const TFound& candidate : found)
    if (std::none_of(chosen.begin(), chosen.end(), [&](const TFound* c) { return std::abs(c->Top - candidate.Top) < Cell; }))
      chosen.push_back(&candidate);
  std::stable_sort(chosen.begin(), chosen.end(), [](const TFound* a, const TFound* b) { return a->Top < b->Top; });
  std::vector<std::string> lines;
  for (const TFound* c : chosen) lines.push_back(c->Text);
  TrimScreenLines(lines);
  return lines;
}
