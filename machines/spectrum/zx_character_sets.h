#pragma once
// The character sets Spectrum firmware prints with, as glyph tables for the
// screen-text recogniser.
#include "output/glyph_recogniser.h"

// Codes 32-127 of the Spectrum's own set, as the 48 BASIC ROM draws them at
// 3D00h: ASCII but for the up arrow (5Eh), the pound sign (60h) and the
// copyright sign (7Fh).
const TGlyphTable& ZXGlyphTable();

// Codes 32-255 of the Profi's system font: ASCII, then the Russian DOS code
// page (866). The firmware's own pictures in the upper half (DBh-DFh,
// F0h-F7h) have no text.
const TGlyphTable& ProfiGlyphTable();
