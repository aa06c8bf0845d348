/*
 * Turns the control panel's description data into numbers: lists of control indexes, grid cell
 * rectangles, and button identifiers for typed keys.
 */
#include "framework/control_panel_data.h"

#include "framework/text_util.h"

// Indexes count from 0. For example, "2, 4..6" gives 1, 3, 4, 5. An item or range end that does
// not parse as an integer is skipped.
std::vector<int> ParseControlIndexes(const std::string& text) {
  std::vector<int> result;
  for (const std::string& raw : Split(text, ',')) {
    std::string item = Trim(raw);
    size_t dots = item.find("..");
    if (dots == std::string::npos) {
      if (auto n = ParseInteger(item)) result.push_back(*n - 1);
      continue;
    }
    auto a = ParseInteger(Trim(item.substr(0, dots)));
    auto b = ParseInteger(Trim(item.substr(dots + 2)));
    if (!a || !b) continue;
    // Range expansion stops once the list holds 100000 indexes, so a huge range cannot grow it
    // without bound.
    for (int64_t i = *a; i <= *b && result.size() < 100000; ++i) result.push_back(int(i - 1));
  }
  return result;
}

TCellRect GridCell(const TPanelGrid& g, int n) {
  int columns = g.ColumnCount > 0 ? g.ColumnCount : 1;
  int column = n % columns, row = n / columns;
  // Columns are spread so the first cell sits at Left and the last ends at Left+Width. For
  // example, with Width 100, ControlWidth 20 and 5 columns, column 2 starts at Left+40. A
  // ColumnCount of 0 is treated as one column.
  int step_x = g.ColumnCount > 1 ? (g.Width - g.ControlWidth) * column / (g.ColumnCount - 1) : 0;
  int step_y = g.RowCount > 1 ? (g.Height - g.ControlHeight) * row / (g.RowCount - 1) : 0;
  return {g.Left + step_x, g.Top + step_y, g.ControlWidth, g.ControlHeight};
}

std::optional<int> TKeyTableTyper::Type(char c) {
  // Typed ASCII lowercase letters are raised to upper case; entries are compared as they are
  // stored.
  Typed += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  bool prefix = false;
  for (const std::string& entry : *Keys) {
    size_t at = entry.find('=');
    if (at == std::string::npos) continue;
    std::string value = entry.substr(at + 1);
    // A full match clears the buffer and returns the number before '='. That number must parse, or
    // nothing is returned even though the buffer is cleared.
    if (value == Typed) {
      Typed.clear();
      auto index = ParseInteger(entry.substr(0, at));
      return index ? std::optional<int>(*index) : std::nullopt;
    }
    if (value.rfind(Typed, 0) == 0) prefix = true;
  }
  // When no entry starts with the typed text, the buffer is dropped so the next key starts afresh.
  // For example, with entry "1=AB", typing A keeps "A" and then C clears it.
  if (!prefix) Typed.clear();
  return std::nullopt;
}
