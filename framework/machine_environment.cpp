#include "framework/machine_environment.h"

static TMachineEnvironment& DefaultEnvironment() {
  static TMachineEnvironment environment;
  return environment;
}

static TMachineEnvironment* Current = nullptr;

TMachineEnvironment& MachineEnvironment() { return Current ? *Current : DefaultEnvironment(); }

void SetMachineEnvironment(TMachineEnvironment* environment) { Current = environment; }
