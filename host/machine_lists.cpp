/*
 * Builds the machine browser's filter tree and its lists of catalogue indices. The tree has three
 * translated roots: category paths split on backslashes go under the first, and distinct
 * manufacturers and years go under the other two. ListMachines keeps rows whose category contains
 * the filter or whose manufacturer or year equals it. ListSimilarMachines keeps rows related by
 * class. Both drop entries that fail the exists predicate and sort by translated, markup-free
 * name.
 */
#include "host/machine_lists.h"

#include <algorithm>

#include "framework/folders.h"
#include "framework/languages.h"
#include "framework/markup.h"
#include "framework/text_util.h"

namespace {
// Depth-first search by caption that tests the node before its children, so the first match in
// pre-order wins.
TFilterNode* FindCaption(TFilterNode& node, const std::string& caption) {
  if (node.Caption == caption) return &node;
  for (auto& child : node.Children)
    if (TFilterNode* found = FindCaption(child, caption)) return found;
  return nullptr;
}

// Empty pieces are skipped, so doubled or trailing backslashes add no level, and an empty category
// gives no levels.
std::vector<std::string> SplitLevels(const std::string& category) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= category.size()) {
    size_t end = category.find('\\', start);
    if (end == std::string::npos) end = category.size();
    if (end > start) levels.push_back(category.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

void SortChildren(TFilterNode& node) {
  std::sort(node.Children.begin(), node.Children.end(),
            [](const TFilterNode& a, const TFilterNode& b) { return a.Caption < b.Caption; });
}

// Entries are distinct by translated caption, searched through whole subtrees, so of two raw
// values that translate alike only the first is added.
void AddDistinct(TFilterNode& root, const std::string& raw) {
  std::string caption = Translate(raw);
  for (auto& child : root.Children)
    if (FindCaption(child, caption)) return;
  root.Children.push_back({caption, raw, {}});
}

// Games sort first, then computers, then every other type; the type is compared without regard to
// case.
int Group(const TMachineInfo& info) {
  std::string type = UpperCase(info.Type);
  if (type == "SGAMECOMPUTERTYPE") return 0;
  if (type == "SCOMPUTERTYPE") return 1;
  return 2;
}

// stable_sort keeps catalogue order among equal keys; ShownText is recomputed on each comparison.
void SortByName(const TMachineInfoList& catalogue, std::vector<int>& rows, bool by_group) {
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    const TMachineInfo &x = catalogue.Items(a), &y = catalogue.Items(b);
    if (by_group && Group(x) != Group(y)) return Group(x) < Group(y);
    return ShownText(x.Name) < ShownText(y.Name);
  });
}
}  // namespace

std::string ShownText(const std::string& text) { return StripMarkup(Translate(text)); }

std::vector<TFilterNode> BuildMachineFilterTree(const TMachineInfoList& catalogue) {
  std::vector<TFilterNode> roots(3);
  roots[0].Caption = Translate("SAllMachines");
  roots[1].Caption = Translate("SManufacturer");
  roots[2].Caption = Translate("SYear");
  for (int i = 0; i < catalogue.Count(); ++i) {
    TFilterNode* parent = &roots[0];
    for (const std::string& level : SplitLevels(catalogue.Items(i).Category)) {
      std::string caption = Translate(level);
      // The whole first root is searched, so a caption already present anywhere in it is reused
      // instead of added under the current parent.
      TFilterNode* found = FindCaption(roots[0], caption);  // the other roots come later
      if (!found) {
        parent->Children.push_back({caption, level, {}});
        found = &parent->Children.back();
      }
      parent = found;
    }
  }
  for (int i = 0; i < catalogue.Count(); ++i) {
    AddDistinct(roots[1], catalogue.Items(i).Manufacturer);
    AddDistinct(roots[2], catalogue.Items(i).Year);
  }
  // Only each root's direct children are sorted; deeper category levels keep catalogue order.
  for (auto& root : roots) SortChildren(root);
  return roots;
}

TEntryExists DescriptionExists(const TMachineInfoList& catalogue) {
  std::string folder = catalogue.Folder();
  // The folder is copied into the closure, so the predicate does not refer back to the catalogue;
  // the file name is appended with no separator added.
  return [folder](const TMachineInfo& info) { return FileExists(folder + info.FileName); };
}

std::vector<int> ListMachines(const TMachineInfoList& catalogue, const std::string& filter,
                              const TEntryExists& exists) {
  std::vector<int> rows;
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TMachineInfo& info = catalogue.Items(i);
    if (!exists(info)) continue;
    // An empty filter lists every existing machine. Category matches by substring; manufacturer
    // and year match only when equal.
    if (filter.empty() || info.Category.find(filter) != std::string::npos || info.Manufacturer == filter ||
        info.Year == filter)
      rows.push_back(i);
  }
  SortByName(catalogue, rows, true);
  return rows;
}

std::vector<int> ListSimilarMachines(const TMachineInfoList& catalogue, int current, const TEntryExists& exists) {
  std::string key, class_name;
  if (current >= 0 && current < catalogue.Count()) {
    // SimilarTo is padded with spaces so a class matches only as a whole space-separated word; for
    // example, "A B" matches class B but not class AB.
    key = " " + catalogue.Items(current).SimilarTo + " ";
    class_name = catalogue.Items(current).Class;
  }
  std::vector<int> rows;
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TMachineInfo& info = catalogue.Items(i);
    if (!exists(info)) continue;
    // A row counts if it is the current machine, shares its class, or has a class named in its
    // SimilarTo. An out-of-range current leaves both strings empty and lists nothing.
    if (i == current || (!class_name.empty() && info.Class == class_name) ||
        (!info.Class.empty() && key.find(" " + info.Class + " ") != std::string::npos))
      rows.push_back(i);
  }
  // Sorted by name only, without the game and computer grouping.
  SortByName(catalogue, rows, false);
  return rows;
}
