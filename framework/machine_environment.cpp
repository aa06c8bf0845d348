/*
 * Hands out the environment machines use: the installed one when set, otherwise a default built on
 * first use. Reported problems go to the debug log.
 */
#include "framework/machine_environment.h"

#include "framework/debug_log.h"

static TMachineEnvironment& DefaultEnvironment() {
  static TMachineEnvironment environment;
  return environment;
}

static TMachineEnvironment* Current = nullptr;

TMachineEnvironment& MachineEnvironment() { return Current ? *Current : DefaultEnvironment(); }

void SetMachineEnvironment(TMachineEnvironment* environment) { Current = environment; }

void TMachineEnvironment::ReportProblem(const std::string& text) { Log().Write(text); }
