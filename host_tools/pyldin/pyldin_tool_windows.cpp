// The Pyldin-601's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/pyldin/pyldin_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/pyldin/pyldin601.h"

namespace {

// Rank 210 runs this registration after lower ranks such as the Radio-86RK's 200. The window is
// offered only when the machine is a TPyldin601.
const TFamilyToolWindows PyldinToolWindows(210, [] {
  RegisterToolWindowClass({"TPyldinForm", [](TComputer& m) { return dynamic_cast<TPyldin601*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TPyldinForm>()); }, {}});
});

}  // namespace
