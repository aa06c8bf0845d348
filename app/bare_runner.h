#pragma once
// Command-line modes of varnix-run that run a bare processor harness instead
// of a machine (for example "--cpm z80 FILE.COM").
#include <string>
#include <vector>

struct TBareRunner {
  const char* Option;  // the first argument that selects this mode
  const char* Usage;   // one line for the usage text
  int (*Main)(const std::vector<std::string>& args);  // args after the option
};

void RegisterBareRunner(const TBareRunner& runner);
const std::vector<TBareRunner>& BareRunners();

struct TBareRunnerRegistration {
  explicit TBareRunnerRegistration(const TBareRunner& runner) { RegisterBareRunner(runner); }
};
