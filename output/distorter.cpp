/*
 * Convolution filters with a 7 x 7 weight matrix, applied to a 32-bit picture. TFilters parses a
 * named list of 25 comma-separated integers into the inner 5 x 5 of the matrix, and loads the
 * built-in list at construction. TDistorter copies the selected filter into Current, which SetCell
 * can edit. Apply pads the picture, sums the weighted neighbours of each channel, divides by the
 * sum of the absolute weights and writes the result to OutputSurface.
 */
#include "output/distorter.h"

#include <cstdlib>

#include "framework/text_util.h"

namespace {

struct TBuiltInFilter {
  const char* Name;
  const char* Weights;
};

// Each list holds 25 weights; the k-th goes to Matrix[1 + k / 5][1 + k % 5], so the 13th entry is
// the centre.
const TBuiltInFilter BuiltInFilters[] = {
    {"Blur High", "0,1,1,1,0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,1,1,0"},
    {"Blur Low", "0,0,0,0,0,0,0,1,0,0,0,1,2,1,0,0,0,1,0,0,0,0,0,0,0"},
    {"Edge Detect", "0,0,0,0,0,0,0,-1,0,0,0,-1,4,-1,0,0,0,-1,0,0,0,0,0,0,0"},
    {"Emboss High", "0,0,0,0,0,0,0,0,0,0,0,0,1,1,0,0,0,1,0,-1,0,0,0,-1,-1"},
    {"Emboss Low", "0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,-1,0,0,0,0,0,0"},
    {"Randomize High", "0,0,1,0,0,0,1,1,1,0,1,1,1,1,1,0,1,1,1,0,0,0,1,0,0"},
    {"Randomize Low", "0,0,0,0,0,0,1,2,1,0,0,2,2,2,0,0,1,2,1,0,0,0,0,0,0"},
    {"Randomize Oblique", "0,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,1,0,0,0,0"},
    {"Rise High", "0,0,0,0,0,0,0,0,0,0,0,0,2,1,0,0,0,1,1,-1,0,0,0,-1,-2"},
    {"Rise Low", "0,0,0,0,0,0,0,0,0,0,0,0,2,0,0,0,0,0,-1,0,0,0,0,0,0"},
    {"Sharpen High", "0,0,0,0,0,0,-2,-2,-2,0,0,-2,18,-2,0,0,-2,-2,-2,0,0,0,0,0,0"},
    {"Sharpen Low", "0,0,0,0,0,0,0,-1,0,0,0,-1,10,-1,0,0,0,-1,0,0,0,0,0,0,0"},
    {"Sharpen Medium", "0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0"},
    {"Texture", "0,0,1,0,0,0,-1,0,-1,0,1,0,1,0,1, 0,-1,0,-1,0,0,0,1,0,0"},
    {"Tint Sharp", "0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0"},
    {"Water-Color Oblique", "0,0,0,0,1,0,0,0,1,1,0,0,1,1,0,0,1,1,0,0,1,1,0,0,0"},
};

}  // namespace

TFilters::TFilters() {
  // Add drops any entry that Parse rejects, without reporting it.
  for (const auto& filter : BuiltInFilters) Add(filter.Name, filter.Weights);
}

std::optional<TFilter> TFilters::Parse(std::string name, std::string_view weights) {
  std::vector<std::string> parts = Split(weights, ',');
  // Exactly 25 parts are required; 24 or 26 reject the whole filter.
  if (parts.size() != 25) return std::nullopt;
  TFilter filter;
  filter.Name = std::move(name);
  for (size_t k = 0; k < 25; ++k) {
    std::string text = Trim(parts[k]);
    // Plain decimal weights only; a blank before a number is skipped.
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos) return std::nullopt;
    auto value = ParseInteger(text);
    if (!value) return std::nullopt;
    // k = 12 lands on Matrix[3][3], the centre. The outer ring of the 7 x 7 matrix is never set by
    // parsing.
    filter.Matrix[1 + k / 5][1 + k % 5] = *value;
  }
  return filter;
}

bool TFilters::Add(std::string name, std::string_view weights) {
  auto filter = Parse(std::move(name), weights);
  if (!filter) return false;
  Items.push_back(std::move(*filter));
  return true;
}

void TDistorter::SelectFilter(int index) {
  // An out-of-range index is ignored and the current filter stays.
  if (index < 0 || index >= FilterList.Count()) return;
  SelectedIndex = index;
  Current = FilterList.Get(index);
}

// Column is the first index and row the second, both in 0..6, matching how Apply reads the matrix.
void TDistorter::SetCell(int column, int row, int32_t weight) {
  if (column < 0 || column > 6 || row < 0 || row > 6) return;
  Current.Matrix[static_cast<size_t>(column)][static_cast<size_t>(row)] = weight;
}

void TDistorter::Apply(const TEmSurface& surface) {
  const int32_t width = surface.Width(), height = surface.Height();
  // Work keeps a 3-pixel margin on every side. It is zeroed only when reallocated, and the copy
  // below writes only the interior, so pixels beyond the edge read as black.
  if (WorkWidth != width + 6 || WorkHeight != height + 6) {
    WorkWidth = width + 6;
    WorkHeight = height + 6;
    Work.assign(static_cast<size_t>(WorkWidth) * static_cast<size_t>(WorkHeight), 0);
  }
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = &Work[static_cast<size_t>(y + 3) * static_cast<size_t>(WorkWidth) + 3];
    // The top byte is dropped; only the 24 colour bits take part.
    for (int32_t x = 0; x < width; ++x) row[x] = surface.ColorAt(x, y) & 0xFFFFFF;
  }
  OutputSurface.SetSize(width, height, 32);

  struct TTap {
    int32_t Weight;
    int32_t Offset;  // into Work, relative to the centre pixel
  };
  std::vector<TTap> taps;
  int64_t divisor = 0;
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 7; ++j) {
      int32_t w = Current.Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)];
      // The divisor is the sum of absolute weights: 5 plus four 1s gives 9 for Sharpen Medium, and
      // 4 plus four 1s gives 8 for Edge Detect.
      divisor += std::llabs(w);
      // i runs horizontally and j vertically, with x mirrored: i = 4, j = 3 gives offset -1, the
      // left neighbour, and i = 3, j = 3 gives 0, the centre.
      if (w) taps.push_back({w, (j - 3) * WorkWidth + (3 - i)});
    }
  // An all-zero matrix has no taps and a divisor of 1, so every output pixel is black.
  if (divisor == 0) divisor = 1;

  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* centre = &Work[static_cast<size_t>(y + 3) * static_cast<size_t>(WorkWidth) + 3];
    uint32_t* out = OutputSurface.ScanLine32(y);
    for (int32_t x = 0; x < width; ++x) {
      // Division truncates toward zero before the wrap: a sum of -10 over 8 gives -1, which & 255
      // turns into 255.
      int64_t r = 0, g = 0, b = 0;
      for (const TTap& tap : taps) {
        uint32_t p = centre[x + tap.Offset];
        r += int64_t(tap.Weight) * ((p >> 16) & 255);
        g += int64_t(tap.Weight) * ((p >> 8) & 255);
        b += int64_t(tap.Weight) * (p & 255);
      }
      // Negative sums wrap around modulo 256 rather than clamp.
      out[x] = (uint32_t(r / divisor) & 255) << 16 | (uint32_t(g / divisor) & 255) << 8 | (uint32_t(b / divisor) & 255);
    }
  }
}
