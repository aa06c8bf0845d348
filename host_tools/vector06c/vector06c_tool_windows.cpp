// The Vector-06C's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/register_tool_windows.h"
#include "host_tools/vector06c/vector06c_form.h"
#include "machines/vector06c/vector06c.h"

namespace {

// Registers the Vector-06C settings window with the number 300. It is offered only for machines
// that are a TVector06C, and each request builds a new TVector06CForm.
const TFamilyToolWindows Vector06CToolWindows(300, [] {
  RegisterToolWindowClass({"TVector06CForm", [](TComputer& m) { return dynamic_cast<TVector06C*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TVector06CForm>()); }, {}});
});

}  // namespace
