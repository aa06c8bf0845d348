#pragma once
// What the machine selection and similar-machines windows show, apart from
// the widgets: the filter tree, which entries a filter lists and their order.
#include <functional>
#include <string>
#include <vector>

#include "framework/catalogue.h"

struct TFilterNode {
  std::string Caption;  // as shown (looked up)
  std::string Filter;   // raw text compared with the entries; empty lists all
  std::vector<TFilterNode> Children;
};

// Roots "SAllMachines" (the category levels), "SManufacturer" and "SYear".
std::vector<TFilterNode> BuildMachineFilterTree(const TMachineInfoList& catalogue);

// Whether an entry's description file is still there.
using TEntryExists = std::function<bool(const TMachineInfo& info)>;
TEntryExists DescriptionExists(const TMachineInfoList& catalogue);

// Catalogue indexes under a filter: games first, then computers, then the
// rest, each by shown name in byte order.
std::vector<int> ListMachines(const TMachineInfoList& catalogue, const std::string& filter,
                              const TEntryExists& exists);
// The current machine, entries of its class and of the classes it is similar
// to, by shown name in byte order.
std::vector<int> ListSimilarMachines(const TMachineInfoList& catalogue, int current, const TEntryExists& exists);

// A catalogue text as shown: looked up, markup removed.
std::string ShownText(const std::string& text);
