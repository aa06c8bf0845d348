/*
 * Keeps the machine classes in a function-local static, so registrations made by static objects in
 * any file find the list already built; it also builds machines from the list.
 */
#include "framework/machine_registry.h"

#include <algorithm>

#include "framework/debug_log.h"
#include "framework/machine.h"
#include "framework/text_util.h"

static std::vector<TMachineClass>& Registry() {
  static std::vector<TMachineClass> classes;
  return classes;
}

void RegisterMachineClass(const TMachineClass& machine_class) { Registry().push_back(machine_class); }

void UnregisterMachineClass(const std::string& name) {
  auto& r = Registry();
  // Removes only the first entry with exactly this name.
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it->Name == name) {
      r.erase(it);
      return;
    }
}

const TMachineClass* FindMachineClass(const std::string& name) {
  for (auto& c : Registry())
    if (SameText(c.Name, name)) return &c;
  return nullptr;
}

const std::vector<TMachineClass>& MachineClasses() { return Registry(); }

std::unique_ptr<TMachine> CreateMachine(const TMachineClass& machine_class) {
  std::unique_ptr<TMachine> machine;
  {
    TLogScope scope("TMachine.Create " + machine_class.Name);
    machine = machine_class.Create();
  }
  // Runs after the log scope has ended, once the object is complete.
  machine->AfterConstruction();
  return machine;
}
