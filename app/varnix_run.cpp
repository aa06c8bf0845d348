// varnix-run: the headless runner for tests, benchmarks and scripting.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/bare_runner.h"
#include "framework/machine_registry.h"

static std::vector<TBareRunner>& RunnerList() {
  static std::vector<TBareRunner> list;
  return list;
}

void RegisterBareRunner(const TBareRunner& runner) { RunnerList().push_back(runner); }
const std::vector<TBareRunner>& BareRunners() { return RunnerList(); }

static int Usage() {
  std::fprintf(stderr, "usage: varnix-run --list-machines\n");
  for (auto& runner : BareRunners()) std::fprintf(stderr, "       varnix-run %s\n", runner.Usage);
  return 2;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  for (auto& runner : BareRunners())
    if (args[0] == runner.Option) return runner.Main(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "--list-machines") {
    for (auto& c : MachineClasses()) std::printf("%s\n", c.Name.c_str());
    return 0;
  }
  return Usage();
}
