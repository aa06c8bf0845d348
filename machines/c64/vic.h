#pragma once
// The Commodore 64's video chip (MOS 6569) in text mode only: whole raster
// lines of border, background and 8 x 8 characters from the character ROM or
// RAM, 38 or 40 columns, fine scrolling, the colour RAM, and the raster
// interrupt. One frame in nine is drawn. No sprites and no bitmap modes.
#include <array>
#include <cstdint>
#include <string>

#include "framework/device.h"

class TEmSurface;

class TVIC : public TDevice {
 public:
  static constexpr int32_t Width = 360;
  static constexpr int32_t Height = 240;
  static constexpr int32_t FirstShownLine = 30;  // raster line of the picture's top row
  static constexpr int32_t LinesPerFrame = 312;
  static constexpr int32_t TactsPerLine = 64;
  static constexpr int32_t TactsOnRowLine = 44;  // the processor's share of a character-row line
  static constexpr int32_t DrawEvery = 9;        // frames per drawn frame
  // Registers with a meaning of their own.
  enum : uint8_t {
    Control1 = 0x11, RasterLine = 0x12, Control2 = 0x16, MemorySetup = 0x18, InterruptFlags = 0x19,
    InterruptMask = 0x1A, BorderColor = 0x20, BackgroundColor = 0x21,
  };

  TVIC(TMachine* machine, std::string name);

  uint8_t Read(uint8_t reg);
  void Write(uint8_t reg, uint8_t value);
  uint8_t ReadColor(uint16_t index) const { return Color[index & 0x3FF]; }
  void WriteColor(uint16_t index, uint8_t value) { Color[index & 0x3FF] = value & 15; }

  // Runs one raster line; returns the tacts the interface chips count for it.
  int32_t LineStep();
  // The 16 KiB bank the chip sees (0, 4000h, 8000h or C000h).
  void SetBank(uint16_t bank);
  // The chip holds the processor's IRQ line: an enabled flag is set.
  bool Requesting() const { return VICIRQ; }
  // Whether the current frame is being drawn into the picture.
  bool Drawing() const { return SkipCount == 0; }
  // The character-ROM half the chip reads glyphs from: the lower-case set.
  bool LowerCaseSet() const { return (CharsAddress & 0x0800) != 0; }
  // A byte as the chip reads it: the character ROM at 1000h-1FFFh of banks 0
  // and 2, RAM elsewhere.
  uint8_t ReadVideoMemory(uint16_t address) const {
    return (address & 0x7000) == 0x1000 ? CharRom[address & 0x0FFF] : Ram[address];
  }

  void Reset() override;
  void SaveState(TQrWriter& writer) override;
  void LoadState(TQrReader& reader) override;

  // What the chip reads and draws into; installed by the machine.
  const uint8_t* Ram = nullptr;      // 64 KiB
  const uint8_t* CharRom = nullptr;  // 4 KiB
  TEmSurface* Surface = nullptr;     // Width x Height

  std::array<uint8_t, 1024> Color{};  // colour RAM, one nibble per cell
  int32_t VideoX = 0;   // character rows fetched this frame
  int32_t VideoY = -1;  // the row being shown, -1 between rows
  int32_t TextRow = 0;  // line of the row's characters on this raster line
  std::array<uint8_t, 64> Registers{};
  int32_t Raster = 0;
  int32_t IRQRaster = 0;
  bool VICIRQ = false;
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t FirstLine = 51;  // raster lines of the text window
  int32_t LastLine = 250;
  bool DisplayEnabled = false;
  int32_t DisplayMode = 0;  // extended colour 40h, bitmap 20h, multicolour 10h
  int32_t TextCols = 38;
  int32_t Bank = 0;
  int32_t Video = 0;
  int32_t Bitmap = 0;
  uint16_t CharsAddress = 0x1000;
  std::array<uint8_t, 40> ColorMatrix{};  // the row's colours and screen codes, fetched on its first line
  std::array<uint8_t, 40> VideoMatrix{};
  std::array<uint8_t, 40> CharsMatrix{};  // the glyph bytes of the line drawn last
  int32_t SkipCount = 0;  // frames to skip before the next drawn one

 private:
  void FlagRaster();
  void UpdateRequest();
  void UpdateMemorySetup();
  void UpdateDisplayMode() { DisplayMode = (Registers[Control1] & 0x60) | (Registers[Control2] & 0x10); }
  void SetIRQRaster(int32_t line);
  void FetchRow();
  void DrawLine(int32_t y);
};
