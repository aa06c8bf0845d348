// Routes an input to the registered importers by its first byte, which picks
// one of the extensions they read; the second byte picks the machine the
// document starts with, and the rest is the file, written to a file of that
// extension. Each extension and each machine class owns a byte taken from a
// hash of its name, so seeds keep their route and machine when other
// importers and machines are registered. The importers of that extension
// are tried in registry order as the program does (acceptance, then the
// machine test), the first taker imports, and the machine runs two frames.
// So every importer is fuzzed as soon as it is registered. Documents (".vx")
// are the documents target's.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/stream.h"
#include "framework/text_util.h"
#include "fuzz/machine_fuzz_context.h"

namespace {

struct TRoute {
  std::string Extension;
  std::vector<int> Importers;  // registry indexes, in registry order
  uint8_t Byte = 0;            // the first byte of the inputs meant for it
};

// FNV-1a of the extension: a byte that does not depend on the registry's order.
uint8_t ExtensionByte(const std::string& extension) { return FuzzNameByte(extension); }

std::vector<TRoute> MakeRoutes() {
  std::vector<TRoute> routes;
  for (int i = 0; i < Importers().Count(); ++i) {
    const TImporterClass& importer = Importers().Item(i);
    if (importer.ClassName == "TEmulatorMainImporter") continue;
    for (const std::string& extension : FilterExtensions(importer.GetFilter())) {
      const std::string lower = LowerCase(extension);
      auto route = std::find_if(routes.begin(), routes.end(), [&](const TRoute& r) { return r.Extension == lower; });
      if (route == routes.end()) route = routes.insert(routes.end(), {lower, {}});
      route->Importers.push_back(i);
    }
  }
  // Extensions in name order take their bytes; one whose byte is taken takes
  // the next free one.
  std::sort(routes.begin(), routes.end(), [](const TRoute& a, const TRoute& b) { return a.Extension < b.Extension; });
  bool taken[256] = {};
  for (TRoute& route : routes) {
    uint8_t byte = ExtensionByte(route.Extension);
    while (taken[byte]) ++byte;
    taken[byte] = true;
    route.Byte = byte;
  }
  return routes;
}

const std::vector<TRoute>& Routes() {
  static const std::vector<TRoute> routes = MakeRoutes();
  return routes;
}

// The route of an input's first byte: the extension of that byte, else (a
// byte no extension owns) one picked by the byte, so every input is tried.
const TRoute& RouteOf(uint8_t byte) {
  static const std::vector<const TRoute*> table = [] {
    std::vector<const TRoute*> t(256, nullptr);
    const std::vector<TRoute>& routes = Routes();
    for (const TRoute& route : routes) t[route.Byte] = &route;
    for (int b = 0; b < 256; ++b)
      if (!t[b]) t[b] = &routes[b % routes.size()];
    return t;
  }();
  return *table[byte];
}

}  // namespace

// VARNIX_FUZZ_ROUTES=1 lists the first bytes and their extensions (for
// making seeds from files of a format) and ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("VARNIX_FUZZ_ROUTES")) return 0;
  for (const TRoute& route : Routes()) std::printf("%d %s\n", route.Byte, route.Extension.c_str());
  for (const TMachineClass& machine_class : MachineClasses()) {
    uint8_t byte = FuzzNameByte(machine_class.Name);
    while (&FuzzMachineClassOf(byte) != &machine_class) ++byte;
    std::printf("machine %d %s\n", byte, machine_class.Name.c_str());
  }
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<TRoute>& routes = Routes();
  if (size < 2 || routes.empty()) return 0;
  const TRoute& route = RouteOf(data[0]);
  TMachineFuzzContext context(FuzzMachineClassOf(data[1]));
  TMachineFuzzContext::TEnvironment environment(context);
  const std::string name = "/tmp/varnix-fuzz-importers-" + std::to_string(getpid()) + route.Extension;
  try {
    {
      TFileStream file(name, TFileStream::TMode::Create);
      file.Write(data + 2, size - 2);
    }
    for (int index : route.Importers) {
      const TImporterClass& importer = Importers().Item(index);
      if (!AcceptFile(importer, name)) continue;
      if (!importer.CanImport(context)) break;
      importer.Create(name)->Import(context);
      RunFuzzFrames(context.Machine(), 2);
      break;
    }
  } catch (const std::exception&) {
  }
  return 0;
}
