// The screen read back as text.
#include "machines/vector06c/vector06c.h"
#include "output/glyph_recogniser.h"

TGlyphRecogniser TVector06C::ScreenFont() const { return TGlyphRecogniser(8, 8); }

std::vector<std::string> TVector06C::ScreenText() { return {}; }
