#pragma once
// Tool windows (monitor, machine, memory search, device windows…) register
// their classes at start-up; the emulator creates the usable ones for each
// machine, connects them, and refreshes them. The windows themselves live
// in the host; this is their host-independent side.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TComputer;

class TToolWindow {
 public:
  virtual ~TToolWindow() = default;
  virtual void Connect(TComputer& machine) {}
  virtual void Disconnect() {}
  virtual void Refresh() {}
  // Asked before the program closes; false keeps it open.
  virtual bool CanClose() { return true; }
};

struct TToolWindowClass {
  std::string Name;
  std::function<bool(TComputer& machine)> IsUsable;
  std::function<std::unique_ptr<TToolWindow>()> Create;
  std::function<void()> StartUp;  // optional hook run once at program start
};

void RegisterToolWindowClass(const TToolWindowClass& window_class);
void UnregisterToolWindowClass(const std::string& name);
const std::vector<TToolWindowClass>& ToolWindowClasses();

// The windows connected to the current machine.
class TToolWindows {
 public:
  void Connect(TComputer& machine);  // creates the usable ones, then connects each
  void Disconnect();                 // disconnects, then destroys all
  void Refresh();
  void StartUp();
  bool CanClose();
  int Count() const { return static_cast<int>(Windows.size()); }
  TToolWindow& Item(int index) { return *Windows.at(size_t(index)).second; }
  const std::string& Name(int index) const { return Windows.at(size_t(index)).first; }
  std::function<void()> OnChanged;  // the main window rebuilds its menus

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TToolWindow>>> Windows;
};
