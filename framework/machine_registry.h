#pragma once
// Machine classes register under their class name at start-up; the catalogue
// and documents find them by name, compared without case.
#include <memory>
#include <string>
#include <vector>

class TMachine;

struct TMachineClass {
  std::string Name;
  std::unique_ptr<TMachine> (*Create)();
  bool (*IsInstance)(const TMachine& machine);  // the machine is this class or derives from it
};

void RegisterMachineClass(const TMachineClass& machine_class);
void UnregisterMachineClass(const std::string& name);
const TMachineClass* FindMachineClass(const std::string& name);
const std::vector<TMachineClass>& MachineClasses();

// Builds a registered machine: constructor, then AfterConstruction (reset).
std::unique_ptr<TMachine> CreateMachine(const TMachineClass& machine_class);

template <class T>
class TMachineRegistration {
 public:
  explicit TMachineRegistration(const char* name) : Name(name) {
    RegisterMachineClass({name, [] { return std::unique_ptr<TMachine>(new T()); },
                          [](const TMachine& m) { return dynamic_cast<const T*>(&m) != nullptr; }});
  }
  ~TMachineRegistration() { UnregisterMachineClass(Name); }

 private:
  std::string Name;
};

// Registers machine class T under its own name, e.g. VARNIX_REGISTER_MACHINE(TSpectrum48).
#define VARNIX_REGISTER_MACHINE(T) static TMachineRegistration<T> T##Registration(#T)
