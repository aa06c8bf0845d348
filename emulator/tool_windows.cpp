/*
 * Keeps a process-wide list of tool window classes and, for the current machine, the windows made
 * from them. Connect creates the window of every usable class before connecting any of them.
 * Disconnect disconnects every window and then destroys them all. Both calls notify OnChanged
 * afterwards.
 */
#include "emulator/tool_windows.h"

#include "framework/debug_log.h"

// A function-local static is built on first use, so registrations made from other files' static
// initialisers find the list ready.
static std::vector<TToolWindowClass>& Registry() {
  static std::vector<TToolWindowClass> classes;
  return classes;
}

void RegisterToolWindowClass(const TToolWindowClass& window_class) { Registry().push_back(window_class); }

// Removes only the first class with that name; a name that is not found is ignored.
void UnregisterToolWindowClass(const std::string& name) {
  auto& r = Registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it->Name == name) {
      r.erase(it);
      return;
    }
}

const std::vector<TToolWindowClass>& ToolWindowClasses() { return Registry(); }

void TToolWindows::Connect(TComputer& machine) {
  TLogScope scope("TEmulator.ConnectForms");
  for (const TToolWindowClass& c : Registry()) {
    // A class without an IsUsable test counts as usable for every machine.
    if (c.IsUsable && !c.IsUsable(machine)) continue;
    TLogScope create("Create " + c.Name);
    Windows.emplace_back(c.Name, c.Create());
  }
  for (auto& [name, window] : Windows) {
    TLogScope connect("Connect " + name);
    window->Connect(machine);
  }
  if (OnChanged) OnChanged();
}

void TToolWindows::Disconnect() {
  TLogScope scope("TEmulator.DisconnectForms");
  for (auto& entry : Windows) entry.second->Disconnect();
  Windows.clear();
  if (OnChanged) OnChanged();
}

void TToolWindows::Refresh() {
  for (auto& entry : Windows) entry.second->Refresh();
}

void TToolWindows::StartUp() {
  TLogScope scope("TEmulator.StartupForms");
  for (const TToolWindowClass& c : Registry())
    if (c.StartUp) c.StartUp();
}

bool TToolWindows::CanClose() {
  for (auto& entry : Windows)
    if (!entry.second->CanClose()) return false;
  return true;
}
