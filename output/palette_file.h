#pragma once
// Palette files: raw (three bytes R, G, B per colour, no header) and the
// "JASC-PAL" text form. Reading fills at most as many colours as the list
// holds; the others keep their values.
#include <cstdint>
#include <string>
#include <vector>

#include "output/em_color.h"

enum class TPaletteFormat { Detect = 0, Raw = 1, Text = 2 };

inline constexpr char JascPalHeader[] = "JASC-PAL\r\n0100\r\n";

// Throws EEmulatorError for a text palette whose numbers do not parse; the
// colours are then left as they were.
void ReadPalette(const std::vector<uint8_t>& bytes, std::vector<TRgb>& colours, TPaletteFormat format);
std::vector<uint8_t> WritePalette(const std::vector<TRgb>& colours, TPaletteFormat format);

void LoadPaletteFile(const std::string& file_name, std::vector<TRgb>& colours, TPaletteFormat format);
// Replaces the file atomically. Detect writes raw.
void SavePaletteFile(const std::string& file_name, const std::vector<TRgb>& colours, TPaletteFormat format);
