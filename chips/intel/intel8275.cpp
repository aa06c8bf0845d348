/*
 * Emulates the CRT controller's command interface and draws its text picture. WriteCommand and
 * WriteParameter each run ProcessCommand, which completes a command only once it has its
 * parameters, setting the screen size, the cursor and the status flags. BuildGlyphs turns a
 * character image into three glyph sets of one byte per pixel. RenderText copies those glyphs cell
 * by cell into the display surface and skips any cell whose entry in Shown already matches; new
 * glyphs, a new layout or surface, and loaded state all make Shown stale.
 */
#include "chips/intel/intel8275.h"

#include <algorithm>
#include <cstring>

#include "chips/memory/memory.h"
#include "framework/machine_environment.h"
#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "output/draw_device.h"

namespace {
// Upper bounds for SetScreenSize and LoadState. The reset command's field masks give the same
// ranges.
constexpr int32_t MaxScreenWidth = 128;
constexpr int32_t MaxScreenHeight = 64;
constexpr int32_t MaxSymbolHeight = 16;
constexpr int32_t CellPixels = TIntel8275::GlyphSize * TIntel8275::GlyphSize;

// Copies the first W pixels of each glyph row into h rows of the surface.
// A width known when compiling turns each row into a move or two instead of
// a call of memcpy: the screen is thousands of cells every frame.
template <int32_t W>
void CopyCell(uint8_t* target, const uint8_t* glyph, int32_t h, int32_t stride) {
  for (int32_t y = 0; y < h; ++y, glyph += TIntel8275::GlyphSize, target += stride) std::memcpy(target, glyph, W);
}
using TCopyCell = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t);
// Above the code in what a cell shows: the cursor's glyph sets, a blank cell
// past the count, a cell not known.
constexpr uint16_t ReverseTag = 0x100, UnderlineTag = 0x200, Blank = 0x400, Unknown = 0x800;
// Indexed by the cell width minus 1, so each width from 1 to 8 gets its own fixed-width copy.
constexpr TCopyCell CopyCells[] = {CopyCell<1>, CopyCell<2>, CopyCell<3>, CopyCell<4>,
                                   CopyCell<5>, CopyCell<6>, CopyCell<7>, CopyCell<8>};
}  // namespace

// Holds three sets of 256 glyphs of 64 one-byte pixels, 49152 bytes in all. Building them from no
// image leaves every normal glyph dark until AttachDisplay loads the font.
TIntel8275::TIntel8275(TMachine* machine, std::string name)
    : TDevice(machine, std::move(name)), Glyphs(static_cast<size_t>(GlyphSetCount) * GlyphCount * CellPixels) {
  BuildGlyphs(nullptr, 0);
}

void TIntel8275::AttachDisplay(TDrawDevice* display) {
  Display = display;
  // A missing image, or one of 128 codes, leaves the rest dark (FFh).
  std::array<uint8_t, FontBytes> font;
  font.fill(0xFF);
  MachineEnvironment().ReadRomFile("FONT", font.data(), font.size());
  BuildGlyphs(font.data(), font.size());
}

void TIntel8275::BuildGlyphs(const uint8_t* font, size_t size) {
  // New glyphs make every remembered cell stale, so the next RenderText redraws them all.
  Shown.clear();
  size = font ? std::min(size, FontBytes) : 0;
  for (int32_t code = 0; code < GlyphCount; ++code)
    for (int32_t y = 0; y < GlyphSize; ++y) {
      const size_t index = static_cast<size_t>(code * GlyphSize + y);
      const uint8_t bits = index < size ? font[index] : 0xFF;
      for (int32_t x = 0; x < GlyphSize; ++x) {
        // Columns 6 and 7 count as set bits: the character generator is six dots wide.
        const bool dark = x >= 6 || (bits >> (5 - x) & 1);
        const size_t pixel = static_cast<size_t>(code * CellPixels + y * GlyphSize + x);
        const uint8_t normal = dark ? 0 : 1;
        Glyphs[NormalGlyphs * GlyphCount * CellPixels + pixel] = normal;
        Glyphs[ReverseGlyphs * GlyphCount * CellPixels + pixel] = normal ^ 1;
        Glyphs[UnderlineGlyphs * GlyphCount * CellPixels + pixel] = y >= 6 ? normal ^ 1 : normal;
      }
    }
}

void TIntel8275::WriteCommand(uint8_t value) {
  if (Pending) IC = true;  // the previous command did not get all its parameters
  LastCommand = value;
  Pending = true;
  PIndex = 0;
  // Processed at once, so a command without parameters completes on this byte.
  ProcessCommand();
}

void TIntel8275::WriteParameter(uint8_t value) {
  // A fifth or later parameter is not stored, but it still runs ProcessCommand.
  if (PIndex < 4) P[static_cast<size_t>(PIndex++)] = value;
  if (Pending)
    ProcessCommand();
  else
    IC = true;
}

void TIntel8275::ProcessCommand() {
  // The top three bits select the command. A case that returns early leaves the command Pending
  // until more parameters arrive.
  switch (LastCommand >> 5) {
    case 0:  // reset
      if (PIndex < 4) return;
      IE = false;
      VE = false;
      // Each field holds one less than its value: P0 = 4Fh gives 80 columns, and P1 = 17h gives 24
      // rows.
      Columns = (P[0] & 0x7F) + 1;
      Rows = (P[1] & 0x3F) + 1;
      Lines = (P[2] & 0x0F) + 1;
      CursorFormat = (P[3] >> 4) & 3;
      break;
    case 1:  // start display
      IE = true;
      VE = true;
      break;
    case 2:  // stop display
      VE = false;
      break;
    case 3:  // read light pen
      if (PIndex < 2) return;
      break;
    case 4:  // load cursor
      if (PIndex < 2) return;
      // Parameters count from 0 and the cursor from 1. Turning the cursor on and restarting the
      // blink makes it visible at once after a move.
      CursorColumn = P[0] + 1;
      CursorRow = P[1] + 1;
      CursorOn = true;
      BlinkCounter = 0;
      break;
    case 5:  // enable interrupt
      IE = true;
      break;
    case 6:  // disable interrupt
      IE = false;
      break;
    default:  // preset counters
      break;
  }
  Pending = false;
  PIndex = 0;
}

void TIntel8275::BlinkStep() {
  // The counter runs from 1 to 16 and then wraps to 0, so a blinking cursor toggles once every 16
  // calls, which is one call per drawn frame.
  if (++BlinkCounter > 15) {
    BlinkCounter = 0;
    CursorOn = !CursorOn;
  }
  // Tested after the toggle, so a steady cursor is forced on at every call.
  if (CursorFormat & 2) {  // a steady cursor
    BlinkCounter = 0;
    CursorOn = true;
  }
}

void TIntel8275::RenderText(const TMemory& memory, int32_t char_width, int32_t count, int32_t start,
                            int32_t char_height) {
  // Without a display nothing is drawn and the blink does not step.
  if (!Display) return;
  TEmSurface& surface = *Display->MainSurface();
  // At most 80 columns are drawn, even when the reset command set up to 128. The cursor range
  // check and the cell count both use this clamped value.
  const int32_t columns = std::min(Columns, MaxColumns);
  const int32_t rows = Rows;
  const int32_t w = std::clamp(char_width, 1, GlyphSize);
  const int32_t h = std::clamp(char_height, 1, GlyphSize);
  surface.SetSize(w * columns, h * rows, 8);
  const int32_t cells = columns * rows;
  const int32_t n = std::min(count, cells);
  const int32_t size = memory.Size();
  // With no codes or no memory, the surface is blanked and Shown is emptied, so the next frame
  // redraws every cell. The blink does not step.
  if (n <= 0 || size <= 0) {
    surface.Clear();
    Shown.clear();
    return;
  }
  BlinkStep();
  int32_t cursor = -1;
  // The check uses the drawn columns, so a cursor past the clamped width is not shown. Example:
  // row 2, column 1 on 80 columns is cell 80.
  if (CursorOn && ShowCursor && CursorColumn >= 1 && CursorColumn <= columns && CursorRow >= 1 && CursorRow <= rows)
    cursor = (CursorRow - 1) * columns + CursorColumn - 1;
  const uint8_t* normal = Glyph(NormalGlyphs, 0);
  const uint8_t* cursor_set = Glyph((CursorFormat & 1) ? UnderlineGlyphs : ReverseGlyphs, 0);
  const uint8_t* bytes = memory.Data();
  // Example: start = -1 with a 2048-byte block gives -1 % 2048 = -1, which is corrected to 2047.
  int32_t offset = start % size;
  if (offset < 0) offset += size;
  const TCopyCell copy = CopyCells[w - 1];
  const int32_t stride = surface.Stride();
  // A new surface or layout: nothing on it is known.
  const int32_t layout = ((w * 16 + h) * 256 + columns) * 128 + rows;
  // A change of the first scan line's address, the layout or the cell count sets every cell to
  // Unknown, which no code, tag or Blank matches.
  if (surface.ScanLine(0) != ShownSurface || layout != ShownLayout || Shown.size() != static_cast<size_t>(cells)) {
    Shown.assign(static_cast<size_t>(cells), Unknown);
    ShownSurface = surface.ScanLine(0);
    ShownLayout = layout;
  }
  const uint16_t cursor_tag = (CursorFormat & 1) ? UnderlineTag : ReverseTag;
  int32_t column = 0, row = 0;
  uint8_t* line = surface.ScanLine(0);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t code = bytes[offset];
    if (++offset == size) offset = 0;
    // The cursor's tag is combined with the code, so a cell redraws when the cursor arrives,
    // leaves or changes format.
    const uint16_t shows = i == cursor ? uint16_t(code | cursor_tag) : code;
    if (Shown[size_t(i)] != shows) {
      Shown[size_t(i)] = shows;
      copy(line + column * w, (i == cursor ? cursor_set : normal) + code * CellPixels, h, stride);
    }
    if (++column == columns) {
      column = 0;
      // After the last row the line is not advanced, so no scan line below the picture is
      // requested.
      if (++row < rows) line = surface.ScanLine(row * h);
    }
  }
  // Cells past the count show nothing.
  for (int32_t i = n; i < cells; ++i) {
    // Blank differs from every code and tag, so a cell is cleared once and then skipped on later
    // frames.
    if (Shown[size_t(i)] != Blank) {
      Shown[size_t(i)] = Blank;
      uint8_t* target = line + column * w;
      for (int32_t y = 0; y < h; ++y, target += stride) std::memset(target, 0, static_cast<size_t>(w));
    }
    if (++column == columns) {
      column = 0;
      if (++row < rows) line = surface.ScanLine(row * h);
    }
  }
}

void TIntel8275::SetScreenSize(int32_t columns, int32_t rows) {
  // Shown is left alone here because RenderText detects the new size through its layout key.
  Columns = std::clamp(columns, 1, MaxScreenWidth);
  Rows = std::clamp(rows, 1, MaxScreenHeight);
}

void TIntel8275::SetCursor(int32_t x, int32_t y) {
  CursorColumn = x;
  CursorRow = y;
}

void TIntel8275::Reset() {
  TDevice::Reset();
  // ShowCursor and the glyph sets are kept. Shown is cleared below so that the next frame draws
  // every cell.
  FO = DU = VE = IC = LP = IR = IE = false;
  LastCommand = 0;
  Pending = false;
  P.fill(0);
  PIndex = 0;
  Columns = Rows = Lines = 1;
  CursorFormat = 0;
  CursorColumn = CursorRow = 1;
  CursorOn = true;
  BlinkCounter = 0;
  Shown.clear();
}

void TIntel8275::SaveState(TQrWriter& writer) {
  writer.WriteBoolean("FO", FO);
  writer.WriteBoolean("DU", DU);
  writer.WriteBoolean("VE", VE);
  writer.WriteBoolean("IC", IC);
  writer.WriteBoolean("LP", LP);
  writer.WriteBoolean("IR", IR);
  writer.WriteBoolean("IE", IE);
  writer.WriteByte("Command", LastCommand);
  writer.WriteBoolean("CommandEntered", Pending);
  writer.WriteByte("P0", P[0]);
  writer.WriteByte("P1", P[1]);
  writer.WriteByte("P2", P[2]);
  writer.WriteByte("P3", P[3]);
  writer.WriteByte("PIndex", static_cast<uint8_t>(PIndex));
  writer.WriteByte("ScreenWidth", static_cast<uint8_t>(Columns));
  writer.WriteByte("ScreenHeight", static_cast<uint8_t>(Rows));
  writer.WriteByte("SymbolHeight", static_cast<uint8_t>(Lines));
  writer.WriteByte("CursorMode", static_cast<uint8_t>(CursorFormat));
  writer.WriteByte("CursorX", static_cast<uint8_t>(CursorColumn));
  writer.WriteByte("CursorY", static_cast<uint8_t>(CursorRow));
  writer.WriteBoolean("CursorVisible", CursorOn);
  writer.WriteByte("CursorBlinkCounter", static_cast<uint8_t>(BlinkCounter));
  writer.WriteBoolean("ShowCursor", ShowCursor);
}

// The sizes and the parameter count size the picture and index the
// parameters, so loaded values are brought into their ranges.
void TIntel8275::LoadState(TQrReader& reader) {
  FO = reader.ReadBoolean("FO", FO);
  DU = reader.ReadBoolean("DU", DU);
  VE = reader.ReadBoolean("VE", VE);
  IC = reader.ReadBoolean("IC", IC);
  LP = reader.ReadBoolean("LP", LP);
  IR = reader.ReadBoolean("IR", IR);
  IE = reader.ReadBoolean("IE", IE);
  LastCommand = reader.ReadByte("Command", LastCommand);
  Pending = reader.ReadBoolean("CommandEntered", Pending);
  P[0] = reader.ReadByte("P0", P[0]);
  P[1] = reader.ReadByte("P1", P[1]);
  P[2] = reader.ReadByte("P2", P[2]);
  P[3] = reader.ReadByte("P3", P[3]);
  PIndex = std::min<int32_t>(reader.ReadByte("PIndex", static_cast<uint8_t>(PIndex)), 4);
  Columns = std::clamp<int32_t>(reader.ReadByte("ScreenWidth", static_cast<uint8_t>(Columns)), 1, MaxScreenWidth);
  Rows = std::clamp<int32_t>(reader.ReadByte("ScreenHeight", static_cast<uint8_t>(Rows)), 1, MaxScreenHeight);
  Lines = std::clamp<int32_t>(reader.ReadByte("SymbolHeight", static_cast<uint8_t>(Lines)), 1, MaxSymbolHeight);
  CursorFormat = reader.ReadByte("CursorMode", static_cast<uint8_t>(CursorFormat)) & 3;
  CursorColumn = reader.ReadByte("CursorX", static_cast<uint8_t>(CursorColumn));
  CursorRow = reader.ReadByte("CursorY", static_cast<uint8_t>(CursorRow));
  CursorOn = reader.ReadBoolean("CursorVisible", CursorOn);
  BlinkCounter = reader.ReadByte("CursorBlinkCounter", static_cast<uint8_t>(BlinkCounter));
  ShowCursor = reader.ReadBoolean("ShowCursor", ShowCursor);
  // Loaded sizes or cursor may not match the picture on the surface, so every cell is redrawn next
  // frame.
  Shown.clear();
}
