// The 8080 entry of the bare CP/M harness: varnix-run --cpm i8080 FILE.COM.
#include "framework/errors.h"
#include "harness/cpm_harness.h"
#include "harness/cpm_machine_8080.h"

// Each call builds a fresh machine. A refused program leaves the error text as the console, with
// Finished false and Tacts 0.
static TCpmResult RunI8080(const std::vector<uint8_t>& program, uint64_t max_tacts) {
  TCpmResult result;
  try {
    TCpmMachine8080 machine;
    machine.Load(program);
    machine.Run(max_tacts);
    result.Console = machine.Console;
    result.Tacts = machine.Tacts();
    result.Finished = machine.Finished;
  } catch (const EEmulatorError& error) {
    result.Console = error.what();
  }
  return result;
}

// Adds "i8080" to the registry while statics initialise.
static TCpmRegistration I8080Registration({"i8080", RunI8080});
