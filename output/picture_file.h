#pragma once
// Picture files of a surface: PNG (always 24-bit RGB, 8-bit surfaces go
// through their palette) and Windows bitmaps with the surface's own depth
// (8-bit with its 256-entry colour table, or 32-bit). Files are replaced
// atomically.
#include <cstdint>
#include <string>
#include <vector>

class TDrawDevice;
class TEmSurface;

std::vector<uint8_t> EncodePng(const TEmSurface& picture);
std::vector<uint8_t> EncodeBmp(const TEmSurface& picture);
void SavePngFile(const std::string& path, const TEmSurface& picture);
void SaveBmpFile(const std::string& path, const TEmSurface& picture);

// A picture of the given size and the main surface's depth and palette
// holding the display's visible rectangle at its top-left corner; a larger
// picture keeps black margins, a smaller one is cut.
void CapturePicture(TDrawDevice& display, int32_t width, int32_t height, TEmSurface& picture);
// The first name folder + eight decimal digits + ".bmp" that does not exist.
std::string NextCaptureFileName(const std::string& folder);
