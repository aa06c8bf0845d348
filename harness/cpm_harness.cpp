/*
 * Keeps the processors registered for the bare CP/M harness, found by name with SameText. It also
 * answers the two BDOS output functions for all of them.
 */
#include "harness/cpm_harness.h"

#include "framework/text_util.h"

// A function-local static is built on first use, so registration objects in other files can add to
// it whatever order statics initialise in.
static std::vector<TCpmProcessor>& Registry() {
  static std::vector<TCpmProcessor> list;
  return list;
}

void RegisterCpmProcessor(const TCpmProcessor& processor) { Registry().push_back(processor); }

const TCpmProcessor* FindCpmProcessor(const std::string& name) {
  for (auto& p : Registry())
    if (SameText(p.Name, name)) return &p;
  return nullptr;
}

const std::vector<TCpmProcessor>& CpmProcessors() { return Registry(); }

void CpmBdosCall(uint8_t function, uint8_t e, uint16_t de, const uint8_t* memory, std::string& console) {
  // Any other function number prints nothing.
  if (function == 2) {
    console += static_cast<char>(e);
  } else if (function == 9) {
    // Bounded: a string without "$" ends at the top of memory.
    for (uint32_t a = de; a < 0x10000 && memory[a] != '$'; ++a) console += static_cast<char>(memory[a]);
  }
}
