// The video chip's saved state. Every value read back is brought into the
// range the line step and the drawing rely on.
#include <algorithm>

#include "framework/state_reader.h"
#include "framework/state_writer.h"
#include "machines/c64/vic.h"

void TVIC::SaveState(TQrWriter& writer) {
  writer.WriteBinary("Color", Color.data(), static_cast<int32_t>(Color.size()));
  writer.WriteInteger("VideoX", VideoX);
  writer.WriteInteger("VideoY", VideoY);
  writer.WriteInteger("TextRow", TextRow);
  writer.WriteBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  writer.WriteInteger("Raster", Raster);
  writer.WriteInteger("IRQRaster", IRQRaster);
  writer.WriteBoolean("VICIRQ", VICIRQ);
  writer.WriteInteger("ScrollX", ScrollX);
  writer.WriteInteger("ScrollY", ScrollY);
  writer.WriteInteger("FirstLine", FirstLine);
  writer.WriteInteger("LastLine", LastLine);
  writer.WriteBoolean("DisplayEnabled", DisplayEnabled);
  writer.WriteInteger("DisplayMode", DisplayMode);
  writer.WriteInteger("TextCols", TextCols);
  writer.WriteInteger("Bank", Bank);
  writer.WriteInteger("Video", Video);
  writer.WriteInteger("Bitmap", Bitmap);
  writer.WriteWord("CharsAddress", CharsAddress);
  writer.WriteBinary("ColorMatrix", ColorMatrix.data(), static_cast<int32_t>(ColorMatrix.size()));
  writer.WriteBinary("VideoMatrix", VideoMatrix.data(), static_cast<int32_t>(VideoMatrix.size()));
  writer.WriteBinary("CharsMatrix", CharsMatrix.data(), static_cast<int32_t>(CharsMatrix.size()));
  // The phase of the drawn frames, so a loaded machine draws the same frames.
  writer.WriteInteger("SkipCount", SkipCount);
}

void TVIC::LoadState(TQrReader& reader) {
  reader.ReadBinary("Color", Color.data(), static_cast<int32_t>(Color.size()));
  for (uint8_t& cell : Color) cell &= 15;
  VideoX = std::clamp(reader.ReadInteger("VideoX", VideoX), 0, 255);
  VideoY = std::clamp(reader.ReadInteger("VideoY", VideoY), -1, 255);
  TextRow = std::clamp(reader.ReadInteger("TextRow", TextRow), 0, 7);
  reader.ReadBinary("Registers", Registers.data(), static_cast<int32_t>(Registers.size()));
  Raster = std::clamp(reader.ReadInteger("Raster", Raster), 0, LinesPerFrame - 1);
  IRQRaster = reader.ReadInteger("IRQRaster", IRQRaster) & 0x1FF;
  VICIRQ = reader.ReadBoolean("VICIRQ", VICIRQ);
  ScrollX = reader.ReadInteger("ScrollX", ScrollX) & 7;
  ScrollY = reader.ReadInteger("ScrollY", ScrollY) & 7;
  // The text window lies inside the picture, its first line not below its last.
  FirstLine = reader.ReadInteger("FirstLine", FirstLine);
  LastLine = reader.ReadInteger("LastLine", LastLine);
  constexpr int32_t top = FirstShownLine, bottom = FirstShownLine + Height - 1;
  if (FirstLine < top || FirstLine > bottom || LastLine < FirstLine || LastLine > bottom) {
    FirstLine = 51;
    LastLine = 250;
  }
  DisplayEnabled = reader.ReadBoolean("DisplayEnabled", DisplayEnabled);
  DisplayMode = reader.ReadInteger("DisplayMode", DisplayMode) & 0x70;
  TextCols = reader.ReadInteger("TextCols", TextCols) == 40 ? 40 : 38;
  // Addresses inside the 64 KiB the chip reads, at the alignment of each table.
  Bank = reader.ReadInteger("Bank", Bank) & 0xC000;
  Video = reader.ReadInteger("Video", Video) & 0xFC00;
  Bitmap = reader.ReadInteger("Bitmap", Bitmap) & 0xE000;
  CharsAddress = reader.ReadWord("CharsAddress", CharsAddress) & 0xF800;
  reader.ReadBinary("ColorMatrix", ColorMatrix.data(), static_cast<int32_t>(ColorMatrix.size()));
  reader.ReadBinary("VideoMatrix", VideoMatrix.data(), static_cast<int32_t>(VideoMatrix.size()));
  reader.ReadBinary("CharsMatrix", CharsMatrix.data(), static_cast<int32_t>(CharsMatrix.size()));
  SkipCount = std::clamp(reader.ReadInteger("SkipCount", SkipCount), 0, DrawEvery - 1);
  // The request follows the flags and the mask, whatever the document said.
  UpdateRequest();
}
