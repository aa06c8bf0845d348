#pragma once
// The TMS9928A video display processor: a data port and a control port into
// 16 KiB of video memory with a one-byte read-ahead, eight write-only
// registers and a status register with the frame flag, the fifth-sprite flag
// and number, and the sprite coincidence flag. The picture is drawn whole at
// the end of each frame from video memory, top to bottom, in the
// pattern modes (graphics 1 and 2), the multicolour modes and the text
// modes, with up to four sprites per line, inside a backdrop-coloured margin.
#include <array>
#include <cstdint>
#include <string>

#include "chips/memory/memory.h"
#include "framework/callback.h"
#include "framework/device.h"

class TEmSurface;

class TVDP : public TDevice {
 public:
  static constexpr int32_t MemorySize = 16384;
  static constexpr int32_t PictureWidth = 256, PictureHeight = 192;
  // The backdrop shown around the picture.
  static constexpr int32_t MarginX = 32, MarginY = 8;
  static constexpr int32_t SurfaceWidth = PictureWidth + 2 * MarginX;
  static constexpr int32_t SurfaceHeight = PictureHeight + 2 * MarginY;
  static constexpr int32_t ColorCount = 16;
  static constexpr int32_t MaxSpritesPerLine = 4;

  // Status register bits.
  static constexpr uint8_t FrameFlag = 0x80, FifthSpriteFlag = 0x40, CoincidenceFlag = 0x20;

  // video_memory: the machine's 16 KiB block the chip addresses.
  TVDP(TMachine* machine, std::string name, TMemory& video_memory);

  // Called when a register write enables the interrupt while the frame flag
  // is up: the chip's interrupt line goes active at once.
  TCallback<void()> OnInterrupt;

  // The two ports (mode bit low: data, high: control and status).
  uint8_t ReadData();
  void WriteData(uint8_t value);
  uint8_t ReadStatus();
  void WriteControl(uint8_t value);

  // Sets the frame flag at the start of a frame; true when this raises the
  // interrupt (the flag was down and R1 enables interrupts).
  bool RaiseFrameFlag();
  // Draws the picture and its margins into a SurfaceWidth x SurfaceHeight
  // 8-bit surface, and sets the sprite flags of the status register.
  void Draw(TEmSurface& surface);

  // 4 (R0 bit 1) + 2 (R1 bit 4) + (R1 bit 3): 0 graphics 1, 1 multicolour,
  // 2 text, 4 graphics 2; 5 and 6 are multicolour and text with the graphics 2
  // tables; 3 and 7 are undefined.
  int Mode() const;
  // R1 bit 6: the picture is shown; otherwise only the backdrop.
  bool DisplayEnabled() const { return (Registers[1] & 0x40) != 0; }
  uint8_t Backdrop() const { return Registers[7] & 15; }

  // The character grid for reading the screen as text: 40 columns in the
  // text modes, 32 in the pattern modes, 0 when the screen shows no
  // characters (multicolour, undefined modes, blanked display).
  int32_t TextColumns() const;
  static constexpr int32_t TextRows = 24;
  // The eight pixel lines of a character cell as shown: set bits are the
  // pixels that differ from the cell's paper colour (text modes: the six
  // left pixels); a line whose ink and paper look the same is empty.
  std::array<uint8_t, 8> CellPattern(int32_t row, int32_t column) const;

  uint8_t Register(int index) const { return Registers[static_cast<size_t>(index & 7)]; }
  uint16_t Address() const { return VramAddress; }
  uint8_t Status() const { return StatusRegister; }
  uint8_t ReadAhead() const { return Latch; }
  bool FirstByte() const { return First; }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

 private:
  struct TSprite {
    int32_t Top;      // first line, -31..191
    int32_t X;        // left pixel, -32..255
    int32_t Name;
    uint8_t Color;
    uint8_t Number;
  };
  struct TTables {
    int32_t Names, Patterns, Colors;
    int32_t PatternMask, ColorMask;  // graphics 2 addressing
  };

  uint8_t Vram(int32_t address) const { return VideoMemory.Data()[address & (MemorySize - 1)]; }
  uint8_t Shown(uint8_t color) const { return color ? color : Backdrop(); }
  TTables Tables() const;
  // Address of byte `offset` of a name's pattern in cell row `row`.
  int32_t PatternAddress(const TTables& t, int32_t row, int32_t name, int32_t offset) const;
  // Pattern and colour bytes of picture line y in a column of the pattern modes.
  void PatternLine(const TTables& t, int32_t y, int32_t column, uint8_t& bits, uint8_t& color) const;
  // Pattern byte of picture line y in a column of the text modes.
  uint8_t TextLine(const TTables& t, int32_t y, int32_t column) const;
  // The eight lines of a cell row in the pattern modes, from its top line's
  // pixels on, stride bytes apart.
  void DrawPatternRow(uint8_t* pixels, int32_t stride, const TTables& t, int32_t row) const;
  void DrawMulticolorLine(uint8_t* pixels, const TTables& t, int32_t y) const;
  void DrawTextLine(uint8_t* pixels, const TTables& t, int32_t y) const;
  void DrawUndefinedLine(uint8_t* pixels) const;
  // Sprite attribute entries up to the terminator; returns their count.
  int32_t ReadSprites(std::array<TSprite, 32>& sprites) const;
  // The sprites of each line in table order: the first five that reach it.
  struct TLineSprites {
    std::array<uint8_t, 192> Count;
    std::array<std::array<uint8_t, MaxSpritesPerLine + 1>, 192> Numbers;
  };
  void SortSprites(const std::array<TSprite, 32>& sprites, int32_t count, TLineSprites& lines) const;
  void DrawSpriteLine(uint8_t* pixels, const std::array<TSprite, 32>& sprites, const TLineSprites& lines, int32_t y);
  int32_t SpriteSize() const { return ((Registers[1] & 0x02) ? 16 : 8) << (Registers[1] & 0x01); }
  bool ShowsSprites() const;

  TMemory& VideoMemory;
  bool First = true;
  uint8_t FirstValue = 0;
  uint16_t VramAddress = 0;
  uint8_t Latch = 0;
  std::array<uint8_t, 8> Registers{};
  uint8_t StatusRegister = 0;
};
