#pragma once
// The palettes a machine can switch between, filled from its description.
#include <string>
#include <string_view>
#include <vector>

#include "output/em_color.h"

struct TEmPalette {
  std::string Name;  // a language identifier or text
  std::vector<TRgb> Colors;
};

class TEmPalettes {
 public:
  // Name of the one palette the monitor window edits and loads files into.
  static constexpr const char* CustomName = "SCustom";

  void Clear() { Items.clear(); }
  // Colour text: six-digit RRGGBB groups, each followed by one separator
  // character; the first group that is not hexadecimal ends the palette.
  void Add(std::string name, std::string_view colour_text);
  void Add(std::string name, std::vector<TRgb> colours) { Items.push_back({std::move(name), std::move(colours)}); }
  // Replaces the custom palette's colours, appending it when absent.
  void SetCustom(const std::vector<TRgb>& colours);
  int Count() const { return static_cast<int>(Items.size()); }
  const TEmPalette& Get(int index) const { return Items.at(static_cast<size_t>(index)); }

  static std::vector<TRgb> ParseColorText(std::string_view text);

 private:
  std::vector<TEmPalette> Items;
};
