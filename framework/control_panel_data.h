#pragma once
// Arithmetic of the control panel's description data: grid cells and the
// key table that turns typed text into panel buttons.
#include <optional>
#include <string>
#include <vector>

#include "framework/machine_tables.h"

// "1,3..5" → controls 0, 2, 3, 4 (numbers count from 1; a range whose end
// is below its start gives none). Malformed items are ignored.
std::vector<int> ParseControlIndexes(const std::string& text);

struct TCellRect {
  int Left, Top, Width, Height;
};
// The rectangle of cell number n, filled row by row.
TCellRect GridCell(const TPanelGrid& grid, int n);

// Collects typed characters and presses the button whose key-table entry
// equals the text typed so far.
class TKeyTableTyper {
 public:
  explicit TKeyTableTyper(const std::vector<std::string>* keys) : Keys(keys) {}
  // Returns the button identifier to press, if the text now matches an entry.
  std::optional<int> Type(char c);
  const std::string& Buffer() const { return Typed; }

 private:
  const std::vector<std::string>* Keys;
  std::string Typed;
};
