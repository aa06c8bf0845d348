// The Radio-86RK family's own tool windows.
#include <memory>

#include "computer/computer.h"
#include "emulator/tool_windows.h"
#include "host_tools/radio86/rk86_settings_form.h"
#include "host_tools/register_tool_windows.h"
#include "machines/radio86/rk86.h"

namespace {

// Rank 200 places this family after the Spectrum's 100 and before the Pyldin's 210. The settings
// window is offered only to a TRK86 or a class derived from it.
const TFamilyToolWindows Radio86ToolWindows(200, [] {
  RegisterToolWindowClass({"TRK86SettingsForm", [](TComputer& m) { return dynamic_cast<TRK86*>(&m) != nullptr; },
                           [] { return std::unique_ptr<TToolWindow>(std::make_unique<TRK86SettingsForm>()); }, {}});
});

}  // namespace
