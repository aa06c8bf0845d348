/*
 * Turns colour text into palettes: ParseColorText reads up to 256 six-digit groups, Add stores
 * them under a name, and SetCustom keeps one palette named CustomName.
 */
#include "output/em_palettes.h"

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<TRgb> TEmPalettes::ParseColorText(std::string_view text) {
  std::vector<TRgb> colours;
  while (text.size() >= 6 && colours.size() < 256) {
    uint32_t value = 0;
    for (int i = 0; i < 6; ++i) {
      int digit = HexDigit(text[static_cast<size_t>(i)]);
      if (digit < 0) return colours;
      value = value << 4 | static_cast<uint32_t>(digit);
    }
    colours.push_back(TRgb::FromPacked(value));
    // The seventh character is skipped unchecked as the separator, so "FF0000,00FF00" gives two
    // colours; a last group with nothing after it is still kept.
    text.remove_prefix(text.size() >= 7 ? 7 : text.size());
  }
  return colours;
}

void TEmPalettes::Add(std::string name, std::string_view colour_text) {
  Items.push_back({std::move(name), ParseColorText(colour_text)});
}

void TEmPalettes::SetCustom(const std::vector<TRgb>& colours) {
  for (auto& palette : Items)
    if (palette.Name == CustomName) {
      palette.Colors = colours;
      return;
    }
  Items.push_back({CustomName, colours});
}
