/*
 * Turns a surface into PNG or BMP bytes and saves them with WriteWholeFile, copies a display's
 * visible area into a picture, and finds the first free capture file name. EncodePng flattens the
 * surface into 24-bit RGB rows and lets libpng compress them into a vector through AppendBytes.
 * EncodeBmp writes the headers, the optional colour table and bottom-up, four-byte-aligned rows
 * itself, using the little-endian Put16 and Put32. Both refuse an empty picture through
 * RequirePicture before allocating anything.
 */
#include "output/picture_file.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "framework/errors.h"
#include "framework/stream.h"
#include "output/draw_device.h"
#include "output/em_surface.h"

namespace {

void RequirePicture(const TEmSurface& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) throw EEmulatorError("The picture is empty");
}

// The libpng write callback: the vector given as the io pointer in png_set_write_fn receives each
// chunk of output.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Output goes straight into memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// Kept free of C++ objects with destructors: libpng reports errors by longjmp.
bool WritePng(std::vector<uint8_t>* out, png_bytep* rows, uint32_t width, uint32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  // Asks zlib for its smallest output, at the cost of time.
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// BMP fields are little-endian: low byte first.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodePng(const TEmSurface& picture) {
  RequirePicture(picture);
  const size_t width = static_cast<size_t>(picture.Width()), height = static_cast<size_t>(picture.Height());
  std::vector<uint8_t> rgb(width * height * 3);
  std::vector<png_bytep> rows(height);
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = &rgb[y * width * 3];
    rows[y] = row;
    for (size_t x = 0; x < width; ++x) {
      // ColorAt gives red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; each is split
      // into its own byte.
      uint32_t c = picture.ColorAt(int32_t(x), int32_t(y));
      row[3 * x] = uint8_t(c >> 16);
      row[3 * x + 1] = uint8_t(c >> 8);
      row[3 * x + 2] = uint8_t(c);
    }
  }
  std::vector<uint8_t> out;
  if (!WritePng(&out, rows.data(), uint32_t(width), uint32_t(height))) throw EEmulatorError("Cannot encode PNG picture");
  return out;
}

std::vector<uint8_t> EncodeBmp(const TEmSurface& picture) {
  RequirePicture(picture);
  const uint32_t width = uint32_t(picture.Width()), height = uint32_t(picture.Height());
  const uint32_t bits = picture.BitCount() == 32 ? 32 : 8;
  // Each row is padded to a multiple of four bytes. For example, width 13 at 8 bits gives (104 +
  // 31) / 32 * 4 = 16 bytes.
  const uint32_t stride = (width * bits + 31) / 32 * 4;
  const uint32_t table = bits == 8 ? 256 * 4 : 0;
  // A 14-byte file header plus a 40-byte info header, plus 256 four-byte table entries for 8-bit
  // pictures.
  const uint32_t offset = 14 + 40 + table;
  const uint32_t image = stride * height;
  std::vector<uint8_t> b;
  b.reserve(offset + image);
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + image);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, width);
  Put32(b, height);  // positive: rows stored bottom-up
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, 0);  // no compression
  Put32(b, image);
  Put32(b, 0);
  Put32(b, 0);
  // The number of colours in the table: all 256 for 8-bit pictures, and 0 when there is no table.
  Put32(b, bits == 8 ? 256 : 0);
  Put32(b, 0);
  if (bits == 8)
    for (uint32_t c : picture.Palette) Put32(b, c & 0xFFFFFF);  // B, G, R, 0
  // y-- > 0 runs from height - 1 down to 0, writing the bottom row first as a positive height
  // requires.
  for (uint32_t y = height; y-- > 0;) {
    size_t start = b.size();
    if (bits == 8) {
      const uint8_t* row = picture.ScanLine(int32_t(y));
      for (uint32_t x = 0; x < width; ++x) b.push_back(row[x]);
    } else {
      const uint32_t* row = picture.ScanLine32(int32_t(y));
      // A 32-bit pixel is written with its top byte cleared.
      for (uint32_t x = 0; x < width; ++x) Put32(b, row[x] & 0xFFFFFF);
    }
    // Pads the row with zeros up to the stride.
    b.resize(start + stride, 0);
  }
  return b;
}

void SavePngFile(const std::string& path, const TEmSurface& picture) {
  std::vector<uint8_t> bytes = EncodePng(picture);
  WriteWholeFile(path, bytes.data(), bytes.size());
}

void SaveBmpFile(const std::string& path, const TEmSurface& picture) {
  std::vector<uint8_t> bytes = EncodeBmp(picture);
  WriteWholeFile(path, bytes.data(), bytes.size());
}

void CapturePicture(TDrawDevice& display, int32_t width, int32_t height, TEmSurface& picture) {
  const TEmSurface& source = *display.MainSurface();
  // Clear runs before the copy, so any area outside the visible rectangle keeps the cleared value.
  picture.SetSize(width, height, source.BitCount());
  picture.Clear();
  picture.Palette = source.Palette;
  // The palette is copied, and PaletteChanged called, before any pixel is set.
  picture.PaletteChanged();
  TRect visible = display.GetVisibleRect();
  // Only the overlap of the picture and the visible rectangle is copied.
  const int32_t w = std::min(picture.Width(), visible.Width());
  const int32_t h = std::min(picture.Height(), visible.Height());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) picture.SetPixel(x, y, source.GetPixel(visible.Left + x, visible.Top + y));
}

std::string NextCaptureFileName(const std::string& folder) {
  std::string base = folder;
  // A '/' is added unless one is already there; an empty folder gives bare names.
  if (!base.empty() && base.back() != '/') base += '/';
  for (int n = 0; n < 100000000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%08d.bmp", n);
    std::string path = base + name;
    std::error_code error;
    // The error_code overload does not throw; on error it returns false, so that name is taken as
    // free.
    if (!std::filesystem::exists(path, error)) return path;
  }
  // Reached only when all 100000000 names from 00000000 to 99999999 exist.
  throw EEmulatorError("No free picture name in " + folder);
}
