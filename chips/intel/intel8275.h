#pragma once
// The 8275 CRT controller: its commands and parameters, the cursor with its
// blink, and the text picture. The machine draws the whole screen once per
// frame with RenderText from a block of character codes; every cell is a
// copy of a glyph prepared when the controller was attached to the display,
// so no bit is decoded at frame time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/device.h"

class TDrawDevice;
class TMemory;

class TIntel8275 : public TDevice {
 public:
  static constexpr int32_t MaxColumns = 80;  // columns drawn at most
  static constexpr int32_t GlyphCount = 256;
  static constexpr int32_t GlyphSize = 8;  // a glyph is 8 x 8 pixels
  static constexpr size_t FontBytes = GlyphCount * GlyphSize;
  enum TGlyphSet { NormalGlyphs, ReverseGlyphs, UnderlineGlyphs, GlyphSetCount };

  TIntel8275(TMachine* machine, std::string name);

  // Keeps the display and builds the glyph sets from the machine's
  // character ROM "FONT".
  void AttachDisplay(TDrawDevice* display);
  // Builds the glyph sets from a character generator of up to 256 codes of
  // 8 bytes (lit pixels are 0 bits, bit 5 the leftmost of six columns).
  // Codes the image lacks stay blank.
  void BuildGlyphs(const uint8_t* font, size_t size);
  // Pixels of a glyph, row by row, 8 per row: 1 lit, 0 dark.
  const uint8_t* Glyph(TGlyphSet set, uint8_t code) const {
    return &Glyphs[(static_cast<size_t>(set) * GlyphCount + code) * GlyphSize * GlyphSize];
  }

  void WriteCommand(uint8_t value);
  void WriteParameter(uint8_t value);

  // Draws the screen into the display's main surface from `count` codes at
  // `start` in the memory block (wrapping at its end), each as a cell of
  // char_width x char_height pixels (each 1..8), and steps the cursor blink.
  // Cells that show what they showed at the last call are not drawn again.
  void RenderText(const TMemory& memory, int32_t char_width, int32_t count, int32_t start, int32_t char_height);
  // The machine changed the picture itself (cleared it): the next
  // RenderText draws every cell.
  void ForgetPicture() { Shown.clear(); }

  // Draw the cursor at all (a user setting, kept over reset).
  bool ShowCursor = true;
  // Status bits: FIFO overrun, DMA underrun, video enabled, improper
  // command, light pen, interrupt request, interrupt enabled.
  bool FO = false, DU = false, VE = false, IC = false, LP = false, IR = false, IE = false;

  uint8_t Command() const { return LastCommand; }
  bool CommandEntered() const { return Pending; }
  uint8_t Parameter(int32_t index) const { return P[static_cast<size_t>(index & 3)]; }
  int32_t ParameterCount() const { return PIndex; }
  int32_t ScreenWidth() const { return Columns; }
  int32_t ScreenHeight() const { return Rows; }
  int32_t SymbolHeight() const { return Lines; }
  // Bit 0 set: underline, clear: reverse block; bit 1 set: no blinking.
  int32_t CursorMode() const { return CursorFormat; }
  int32_t CursorX() const { return CursorColumn; }  // counted from 1
  int32_t CursorY() const { return CursorRow; }
  bool CursorVisible() const { return CursorOn; }
  int32_t CursorBlinkCounter() const { return BlinkCounter; }

  // Snapshot formats set the screen size (clamped to 1..128 x 1..64) and
  // the cursor (counted from 1) directly.
  void SetScreenSize(int32_t columns, int32_t rows);
  void SetCursor(int32_t x, int32_t y);

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  void ProcessCommand();
  void BlinkStep();

  TDrawDevice* Display = nullptr;
  std::vector<uint8_t> Glyphs;  // [set][code][row][column]
  uint8_t LastCommand = 0;
  bool Pending = false;
  std::array<uint8_t, 4> P{};
  int32_t PIndex = 0;  // parameters received, counting stops at 4
  int32_t Columns = 1, Rows = 1, Lines = 1;
  int32_t CursorFormat = 0;
  int32_t CursorColumn = 1, CursorRow = 1;
  bool CursorOn = true;
  int32_t BlinkCounter = 0;
  // What each cell of the picture shows (the code, with the cursor's glyph
  // set above it), for the picture at ShownSurface in the layout ShownLayout;
  // empty when unknown.
  std::vector<uint16_t> Shown;
  const uint8_t* ShownSurface = nullptr;
  int32_t ShownLayout = 0;
};
