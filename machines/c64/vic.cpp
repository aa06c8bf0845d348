#include "machines/c64/vic.h"

#include <array>
#include <bit>
#include <cstring>

#include "output/em_surface.h"

namespace {

// Unused bits of some registers read as 1.
constexpr uint8_t ReadOnes(uint8_t reg) {
  switch (reg) {
    case TVIC::Control2: return 0xC0;
    case TVIC::MemorySetup: return 0x01;
    case TVIC::InterruptFlags: return 0x70;
    case TVIC::InterruptMask: return 0xF0;
    default: return reg >= 0x20 && reg <= 0x2E ? 0xF0 : 0x00;
  }
}

// Each glyph byte as eight pixel masks (FFh for a set bit), leftmost first,
// so a character's line is drawn as one 64-bit blend of ink and background.
constexpr std::array<uint64_t, 256> MakePixelMasks() {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits)
    for (int bit = 0; bit < 8; ++bit)
      if (bits & (0x80 >> bit)) masks[bits] |= uint64_t{0xFF} << (8 * bit);
  return masks;
}
constexpr std::array<uint64_t, 256> PixelMasks = MakePixelMasks();
constexpr uint64_t EveryByte = 0x0101010101010101;
static_assert(std::endian::native == std::endian::little, "the masks put the leftmost pixel in the lowest byte");

// Lines on which a character row may start.
constexpr int32_t FirstRowLine = 0x30, LastRowLine = 0xF7;
constexpr int32_t LeftBorder = 20;

}  // namespace

TVIC::TVIC(TMachine* machine, std::string name) : TDevice(machine, std::move(name)) {}

void TVIC::Reset() {
  Registers.fill(0);
  DisplayEnabled = false;
  ScrollX = ScrollY = 0;
  FirstLine = 51;
  LastLine = 250;
  Raster = 0;
  IRQRaster = 0;
  VICIRQ = false;
  DisplayMode = 0;
  TextCols = 38;
  VideoX = 0;
  VideoY = -1;
  TextRow = 0;
  SkipCount = 0;
  UpdateMemorySetup();
}

uint8_t TVIC::Read(uint8_t reg) {
  reg &= 0x3F;
  switch (reg) {
    case Control1: return static_cast<uint8_t>((Raster & 0x100) >> 1 | (Registers[reg] & 0x7F));
    case RasterLine: return static_cast<uint8_t>(Raster);
    case 0x1E:
    case 0x1F: {
      // Collision registers clear when read.
      const uint8_t value = Registers[reg];
      Registers[reg] = 0;
      return value;
    }
    default: return Registers[reg] | ReadOnes(reg);
  }
}

void TVIC::Write(uint8_t reg, uint8_t value) {
  reg &= 0x3F;
  switch (reg) {
    case Control1:
      Registers[reg] = value;
      ScrollY = value & 7;
      DisplayEnabled = (value & 0x10) != 0;
      UpdateDisplayMode();
      SetIRQRaster((IRQRaster & 0xFF) | (value & 0x80) << 1);
      break;
    case RasterLine: SetIRQRaster((IRQRaster & 0x100) | value); break;
    case Control2:
      Registers[reg] = value;
      ScrollX = value & 7;
      TextCols = (value & 0x08) ? 40 : 38;
      UpdateDisplayMode();
      break;
    case MemorySetup:
      Registers[reg] = value;
      UpdateMemorySetup();
      break;
    case InterruptFlags:
      // Writing 1 bits acknowledges those flags.
      Registers[reg] &= static_cast<uint8_t>(~value & 0x0F);
      UpdateRequest();
      break;
    case InterruptMask:
      Registers[reg] = value & 0x0F;
      UpdateRequest();
      break;
    default: Registers[reg] = value; break;
  }
}

// A compare line written while the beam is on it matches at once.
void TVIC::SetIRQRaster(int32_t line) {
  const bool changed = line != IRQRaster;
  IRQRaster = line;
  if (changed && line == Raster) FlagRaster();
}

void TVIC::FlagRaster() {
  Registers[InterruptFlags] |= 0x01;
  UpdateRequest();
}

// Bit 7 of the flags, and the IRQ line, follow the enabled flags.
void TVIC::UpdateRequest() {
  uint8_t& flags = Registers[InterruptFlags];
  VICIRQ = (flags & Registers[InterruptMask] & 0x0F) != 0;
  flags = static_cast<uint8_t>((flags & 0x0F) | (VICIRQ ? 0x80 : 0));
}

void TVIC::SetBank(uint16_t bank) {
  Bank = bank & 0xC000;
  UpdateMemorySetup();
}

void TVIC::UpdateMemorySetup() {
  const uint8_t setup = Registers[MemorySetup];
  Video = (setup & 0xF0) * 64 + Bank;
  CharsAddress = static_cast<uint16_t>(((setup & 0x0E) << 10) + Bank);
  Bitmap = (setup & 0x08) * 1024 + Bank;
}

// The first line of a character row: its 40 screen codes and colours.
void TVIC::FetchRow() {
  VideoY = VideoX++;
  const int32_t offset = VideoY * 40;
  for (int32_t column = 0; column < 40; ++column) {
    const int32_t cell = (offset + column) & 0x3FF;  // the chip's 10-bit video counter
    VideoMatrix[column] = ReadVideoMemory(static_cast<uint16_t>(Video + cell));
    ColorMatrix[column] = Color[cell];
  }
  TextRow = 0;
}

int32_t TVIC::LineStep() {
  if (++Raster >= LinesPerFrame) {
    Raster = 0;
    TextRow = 0;
    VideoX = 0;
    VideoY = -1;
    SkipCount = SkipCount > 0 ? SkipCount - 1 : DrawEvery - 1;
  }
  if (Raster == IRQRaster) FlagRaster();
  int32_t tacts = TactsPerLine;
  // A row starts where the line's low bits equal the vertical scroll: with
  // the usual scroll of 3 on every eighth line from FirstLine.
  if (DisplayEnabled && DisplayMode == 0 && Raster >= FirstRowLine && Raster <= LastRowLine &&
      (Raster & 7) == ScrollY) {
    FetchRow();
    tacts = TactsOnRowLine;
  }
  if (SkipCount == 0 && Raster >= FirstShownLine && Raster < FirstShownLine + Height)
    DrawLine(Raster - FirstShownLine);
  if (VideoY >= 0 && ++TextRow > 7) {
    TextRow = 0;
    VideoY = -1;  // the row is over; background until the next one
  }
  return tacts;
}

void TVIC::DrawLine(int32_t y) {
  if (!Surface) return;
  uint8_t* line = Surface->ScanLine(y);
  const uint8_t border = Registers[BorderColor] & 15;
  if (!DisplayEnabled || Raster < FirstLine || Raster > LastLine) {
    std::memset(line, border, Width);
    return;
  }
  const uint8_t background = Registers[BackgroundColor] & 15;
  std::memset(line, border, LeftBorder);
  uint8_t* p = line + LeftBorder;
  std::memset(p, background, static_cast<size_t>(ScrollX));
  p += ScrollX;
  if (DisplayMode == 0 && VideoY >= 0) {
    const uint8_t* glyphs = (CharsAddress & 0x7000) == 0x1000 ? CharRom + (CharsAddress & 0x0800) : Ram + CharsAddress;
    const uint64_t paper = background * EveryByte;
    for (int32_t column = 0; column < TextCols; ++column) {
      const uint8_t bits = glyphs[VideoMatrix[column] * 8 + TextRow];
      CharsMatrix[column] = bits;
      const uint64_t mask = PixelMasks[bits];
      const uint64_t pixels = ((ColorMatrix[column] & 15) * EveryByte & mask) | (paper & ~mask);
      std::memcpy(p, &pixels, 8);  // little-endian: the first byte is the leftmost pixel
      p += 8;
    }
  } else {
    std::memset(p, background, static_cast<size_t>(TextCols) * 8);
    p += TextCols * 8;
  }
  std::memset(p, border, static_cast<size_t>(line + Width - p));
}
