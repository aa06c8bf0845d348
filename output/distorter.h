#pragma once
// The optional convolution stage between the machine's picture and the
// screen: a 7 x 7 weight matrix applied to every pixel's R, G and B.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/em_surface.h"

struct TFilter {
  std::string Name;
  // Matrix[column][row]: the weight applies to the source pixel at
  // horizontal offset 3 - column and vertical offset row - 3.
  std::array<std::array<int32_t, 7>, 7> Matrix{};
};

class TFilters {
 public:
  TFilters();  // the sixteen built-in filters
  // Parses 25 comma-separated weights into the inner 5 x 5 cells (number k
  // goes to column 1 + k div 5, row 1 + k mod 5); nothing when malformed.
  static std::optional<TFilter> Parse(std::string name, std::string_view weights);
  // A list that does not parse is not added.
  bool Add(std::string name, std::string_view weights);
  int Count() const { return static_cast<int>(Items.size()); }
  const TFilter& Get(int index) const { return Items.at(static_cast<size_t>(index)); }

 private:
  std::vector<TFilter> Items;
};

class TDistorter {
 public:
  TDistorter() { SelectFilter(0); }
  bool Enabled = false;
  int FilterIndex() const { return SelectedIndex; }
  void SelectFilter(int index);  // out-of-range indexes are ignored
  const TFilter& Filter() const { return Current; }
  // Cells outside 0..6 are ignored.
  void SetCell(int column, int row, int32_t weight);
  const TFilters& Filters() const { return FilterList; }

  // Filters the picture (border excluded) into Output, a 32-bit surface of
  // the same size.
  void Apply(const TEmSurface& surface);
  const TEmSurface& Output() const { return OutputSurface; }

 private:
  TFilters FilterList;
  TFilter Current;
  int SelectedIndex = 0;
  // The picture with a 3-pixel black margin; the margin is never written.
  std::vector<uint32_t> Work;
  int32_t WorkWidth = 0, WorkHeight = 0;
  TEmSurface OutputSurface;
};
